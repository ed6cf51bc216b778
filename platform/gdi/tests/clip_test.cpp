// Clip objects: complexity, the batch size of CLIPOBJ_bEnum, the four directions, and blits
// through a complex clip.
#include <gtest/gtest.h>

#include "platformgdi_testing/kit.h"

using namespace platformgdi_testing;

namespace {

// A count followed directly by the rectangles, the layout CLIPOBJ_bEnum fills in through a ULONG
// pointer. The size passed to it sets the batch: 4 + 64 * 16 = 1028 bytes hold 64 rectangles.
struct Batch {
  ULONG c;
  RECTL arcl[64];
};

TEST(ClipTest, HundredRectanglesComeAsSixtyFourThenThirtySix) {
  std::vector<RECTL> rects;
  for (LONG i = 0; i < 100; ++i) rects.push_back({2 * i, 0, 2 * i + 1, 1});  // apart, so none merge
  ClipPtr clip = MakeClip(rects);
  EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(clip->iFComplexity, FC_COMPLEX);
  EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), FALSE, CT_RECTANGLES, CD_ANY, 0), 100u);
  Batch batch;
  static_assert(sizeof(Batch) == 1028);
  EXPECT_TRUE(CLIPOBJ_bEnum(clip.get(), sizeof batch, reinterpret_cast<ULONG*>(&batch)));
  EXPECT_EQ(batch.c, 64u);
  // Rectangle i starts at x = 2 * i, so its left edge tells which one it is: 126 is number 63, and
  // the 198 below is number 99, the last.
  EXPECT_EQ(batch.arcl[63].left, 126);
  // FALSE means that nothing follows this batch, not that the batch is empty: the remaining 36
  // rectangles arrive with it.
  EXPECT_FALSE(CLIPOBJ_bEnum(clip.get(), sizeof batch, reinterpret_cast<ULONG*>(&batch)));
  EXPECT_EQ(batch.c, 36u);
  EXPECT_EQ(batch.arcl[35].left, 198);
  // A buffer of 19 bytes holds no rectangle: floor((19 - 4) / 16) = 0.
  CLIPOBJ_cEnumStart(clip.get(), FALSE, CT_RECTANGLES, CD_ANY, 0);
  // TRUE here, although nothing was delivered, because all the rectangles are still to come.
  EXPECT_TRUE(CLIPOBJ_bEnum(clip.get(), 19, reinterpret_cast<ULONG*>(&batch)));
  EXPECT_EQ(batch.c, 0u);
}

TEST(ClipTest, EnumeratesInEachDirection) {
  // Four rectangles in two bands: a b / c d.
  const RECTL a{0, 0, 1, 1}, b{2, 0, 3, 1}, c{0, 2, 1, 3}, d{2, 2, 3, 3};
  // Passed in shuffled order, so the orders expected below cannot simply be the input order.
  ClipPtr clip = MakeClip({d, a, c, b});
  EXPECT_EQ(clip->iFComplexity, FC_RECT4);
  const struct {
    ULONG direction;
    RECTL order[4];
  } cases[] = {{CD_RIGHTDOWN, {a, b, c, d}},
               {CD_LEFTDOWN, {b, a, d, c}},
               {CD_RIGHTUP, {c, d, a, b}},
               {CD_LEFTUP, {d, c, b, a}},
               {CD_ANY, {a, b, c, d}}};
  for (const auto& k : cases) {
    CLIPOBJ_cEnumStart(clip.get(), FALSE, CT_RECTANGLES, k.direction, 0);
    Batch batch;
    EXPECT_FALSE(CLIPOBJ_bEnum(clip.get(), sizeof batch, reinterpret_cast<ULONG*>(&batch)));
    // Stops the test on a wrong count, since the loop below would otherwise read entries that were
    // not filled in.
    ASSERT_EQ(batch.c, 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(batch.arcl[i].left, k.order[i].left) << "direction " << k.direction << " #" << i;
      EXPECT_EQ(batch.arcl[i].top, k.order[i].top) << "direction " << k.direction << " #" << i;
    }
  }
}

TEST(ClipTest, OneRectangleIsRectAndTheLimitIsKept) {
  ClipPtr clip = MakeClip({{1, 2, 5, 6}});
  EXPECT_EQ(clip->iDComplexity, DC_RECT);
  EXPECT_EQ(clip->iFComplexity, FC_RECT);
  EXPECT_EQ(clip->rclBounds.right, 5);
  ClipPtr many = MakeClip({{0, 0, 1, 1}, {3, 0, 4, 1}, {6, 0, 7, 1}});
  // With a limit of 2 and three rectangles, the count is replaced by all ones. The limit of 0 in
  // the first test sets no bound, so the real count of 100 comes back there.
  EXPECT_EQ(CLIPOBJ_cEnumStart(many.get(), FALSE, CT_RECTANGLES, CD_ANY, 2), 0xFFFFFFFFu);
}

TEST(ClipTest, BlitsDrawOnlyInsideTheClip) {
  TestBitmap target(8, 4, BMF_8BPP);
  ClipPtr clip = MakeClip({{0, 0, 2, 2}, {5, 1, 8, 4}});
  BrushPtr brush = SolidBrush(9);
  RECTL all{0, 0, 8, 4};
  // 0xF0F0 copies the brush alone, so no source, mask or source point is needed.
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, clip.get(), nullptr, &all, nullptr, nullptr, brush.get(),
                        nullptr, 0xF0F0));
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 8; ++x) {
      // Right and bottom edges are exclusive: the first rectangle covers x and y from 0 to 1. The
      // second reaches the right and bottom edges of the target, so only its left and top need
      // testing. Pixels outside must keep the 0 they started with.
      const bool inside = (x < 2 && y < 2) || (x >= 5 && y >= 1);
      EXPECT_EQ(target.Pixel(x, y), inside ? 9u : 0u) << x << "," << y;
    }
}

TEST(ClipTest, ClipPathHasOneClosedFigureARectangle) {
  ClipPtr clip = MakeClip({{0, 0, 1, 1}, {3, 0, 4, 1}});
  PathPtr path(CLIPOBJ_ppoGetPath(clip.get()));
  ASSERT_NE(path, nullptr);
  PATHOBJ_vEnumStart(path.get());
  PATHDATA pd;
  int figures = 0;
  BOOL more;
  // The last figure comes together with FALSE, so each one is checked before the result is tested.
  do {
    more = PATHOBJ_bEnum(path.get(), &pd);
    // Four points are enough for a rectangle, because the close flag stands for the edge back to
    // the start.
    EXPECT_EQ(pd.count, 4u);
    EXPECT_EQ(pd.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE);
    ++figures;
  } while (more);
  EXPECT_EQ(figures, 2);
}

}  // namespace
