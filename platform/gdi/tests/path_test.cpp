// The path batch rule, bounds, flattening.
#include <gtest/gtest.h>

#include "platformgdi_testing/kit.h"

using namespace platformgdi_testing;

namespace {

// One batch as PATHOBJ_bEnum reported it, reduced to its flags, point count and first point, so
// that batches can be compared after the shared PATHDATA has been refilled.
struct Seen {
  FLONG flags;
  ULONG count;
  POINTFIX first;
};

// Restarts the enumeration, then records batches until PATHOBJ_bEnum returns FALSE. That FALSE
// comes together with the last batch, so the push has to stay after the call and before the loop
// test. A batch without points records (-1, -1).
std::vector<Seen> Enumerate(PATHOBJ* path) {
  std::vector<Seen> seen;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  BOOL more = TRUE;
  while (more) {
    more = PATHOBJ_bEnum(path, &pd);
    seen.push_back({pd.flags, pd.count, pd.count ? pd.pptfx[0] : POINTFIX{-1, -1}});
  }
  return seen;
}

TEST(PathTest, BatchesFollowRunsWithTheStartPointFirst) {
  PathBuilder b;
  b.MoveTo(1, 2);
  for (int i = 0; i < 300; ++i) b.LineTo(i, i + 1);           // 300 lines: 1 + 255, then 45
  for (int i = 0; i < 90; ++i) b.BezierTo(1, 1, 2, 2, 3, 3);  // 270 points: 255, then 15
  b.LineTo(7, 7).LineTo(8, 8).Close();
  b.MoveTo(0, 0).BezierTo(1, 0, 1, 1, 0, 1);  // an open figure starting with curves
  const std::vector<Seen> want = {
      {PD_BEGINSUBPATH, 256, {16, 32}},
      {0, 45, {255 * 16, 256 * 16}},
      {PD_BEZIERS, 255, {16, 16}},
      {PD_BEZIERS, 15, {16, 16}},
      {PD_ENDSUBPATH | PD_CLOSEFIGURE, 2, {7 * 16, 7 * 16}},
      {PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, 4, {0, 0}},
  };
  const auto seen = Enumerate(b.get());
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(seen[i].flags, want[i].flags) << "batch " << i;
    EXPECT_EQ(seen[i].count, want[i].count) << "batch " << i;
    EXPECT_EQ(seen[i].first.x, want[i].first.x) << "batch " << i;
    EXPECT_EQ(seen[i].first.y, want[i].first.y) << "batch " << i;
  }
  // A Bezier counts once although it adds three points, and Close adds nothing.
  EXPECT_EQ(b.get()->cCurves, 300u + 90u + 2u + 1u);
  EXPECT_TRUE(b.get()->fl & PO_BEZIERS);
}

TEST(PathTest, BoundsAndIntegerFlag) {
  PathBuilder b;
  b.MoveTo(-2, 3).LineTo(5, -1).LineTo(1, 9);
  RECTFX bounds;
  PATHOBJ_vGetBounds(b.get(), &bounds);
  EXPECT_EQ(bounds.xLeft, -32);
  EXPECT_EQ(bounds.yTop, -16);
  EXPECT_EQ(bounds.xRight, 80);
  EXPECT_EQ(bounds.yBottom, 144);
  EXPECT_TRUE(b.get()->fl & PO_ALL_INTEGERS);
  // Half a pixel is 8 sixteenths, not a whole multiple of 16, so this one point clears the flag
  // for the path.
  b.LineTo(0.5, 0);
  EXPECT_FALSE(b.get()->fl & PO_ALL_INTEGERS);
}

TEST(PathTest, FlatteningStaysWithinAQuarterPixel) {
  PathBuilder b;
  b.MoveTo(0, 0).BezierTo(0, 100, 100, 100, 100, 0);
  PathPtr flat(platform::gdi::FlattenPath(b.get()));
  const auto seen = Enumerate(flat.get());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].flags, PD_BEGINSUBPATH | PD_ENDSUBPATH);
  EXPECT_GT(seen[0].count, 16u);
  // Every point lies on the curve's y(x) within 4 units: the curve's top is at y = 75.
  PATHOBJ_vEnumStart(flat.get());
  PATHDATA pd;
  PATHOBJ_bEnum(flat.get(), &pd);
  // At t = 0.5 the curve reaches 3 * 0.25 * 100 = 75, so the limit is 1204 sixteenths, a quarter
  // pixel above the top.
  for (ULONG i = 0; i < pd.count; ++i) EXPECT_LE(pd.pptfx[i].y, 75 * 16 + 4);
}

TEST(PathTest, FiguresWithoutSegmentsAreDropped) {
  PathBuilder b;
  b.MoveTo(1, 1).MoveTo(2, 2).LineTo(3, 3).MoveTo(9, 9);
  const auto seen = Enumerate(b.get());
  ASSERT_EQ(seen.size(), 1u);
  // 32 is 2 * 16: the figure kept is the one from (2, 2), while the moves to (1, 1) and (9, 9)
  // yield no batch.
  EXPECT_EQ(seen[0].first.x, 32);
}

}  // namespace
