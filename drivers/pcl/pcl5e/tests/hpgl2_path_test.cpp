// HP-GL/2 line attributes and paths from the graphics engine's path objects, read back by the
// independent reader: the polyline-encoded numbers decode to the path's points.
#include "kodo5e/hpgl2_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pclread/pcl5_reader.h"

namespace {

using Lines = std::vector<std::string>;

// Sets up a target that refers to the test's own channel, remembered commands and polygon flag, so
// the tests can see what the code under test changed through it. Paths go in as engine path
// objects or as hand-made batches and come out as HP-GL/2 text and encoded numbers. Sent gives
// those raw bytes, and Listed gives them as decoded by the reader. Line attributes go through the
// same target and are compared with the remembered commands before sending.
struct Vectors : ::testing::Test {
  pcl::PclChannel channel{};
  pcl::RememberedCommands memory{};
  int32_t inPolygonMode = 0;
  kodo5e::Hpgl2Target target{channel, memory, inPolygonMode};

  void SetUp() override { pcl::ResetRememberedCommands(memory); }
  std::string Sent() const {
    return std::string(reinterpret_cast<const char*>(channel.output.bytes), std::size_t(channel.output.count));
  }
  // What was sent, as the reader lists it in HP-GL/2 context.
  Lines Listed() const {
    EXPECT_LT(channel.output.count, pcl::kPclOutputSize);
    // The code under test sends no context switch itself, so the stream is wrapped in one; without
    // it the reader would take the bytes for PCL. The two wrapper lines are dropped again below.
    const std::string stream = "\x1B%1B" + Sent() + "\x1B%0A";
    Lines lines = pclread::ReadPcl5(std::vector<std::uint8_t>(stream.begin(), stream.end())).lines;
    return Lines(lines.begin() + 1, lines.end() - 1);
  }
};

POINTFIX Fix(double x, double y) { return POINTFIX{FIX(x * 16), FIX(y * 16)}; }

TEST_F(Vectors, PolylineNumbersDecodeToThePathsPoints) {
  PATHOBJ* path = EngCreatePath();
  ASSERT_TRUE(PATHOBJ_bMoveTo(path, Fix(10, 20)));
  // The points are rounded to whole pixels, with halves going up: 9.5 becomes 10.
  POINTFIX lines[] = {Fix(110.6, 20), Fix(110, 5000.4), Fix(9.5, 4999)};  // 111, 5000 and 10 pixels
  ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, lines, 3));
  ASSERT_TRUE(PATHOBJ_bCloseFigure(path));
  ASSERT_TRUE(PATHOBJ_bMoveTo(path, Fix(300, 300)));
  POINTFIX curve[] = {Fix(310, 290), Fix(320, 310), Fix(330, 300)};
  ASSERT_TRUE(PATHOBJ_bPolyBezierTo(path, curve, 3));
  POINTFIX back[] = {Fix(300, 300)};
  ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, back, 1));
  const RECTL window{0, 0, 5100, 6600};
  ASSERT_TRUE(kodo5e::EmitHpgl2Path(target, path, &window, true, nullptr, nullptr));
  EngDeletePath(path);
  // Moves are relative to the last rounded point: from (10,20) to (111,20) is (101,0), then to
  // (110,5000) is (-1,4980). Closing the figure adds the way back from (10,4999), which is
  // (0,-4979). The curve goes out in absolute coordinates, and the line after it is relative to
  // the curve's end at (330,300).
  EXPECT_EQ(Listed(),
            (Lines{"IW 0,0,5100,6600", "PE abs up (10,20)", "PM 0", "PE (101,0) (-1,4980) (-100,-1)", "PE (0,-4979)",
                   "PM 1", "PE abs up (300,300)", "PD", "BZ 310,290,320,310,330,300", "PE (-30,0)"}));
  // No PM 2 has been sent, so the polygon is still open when the call returns, and the flag tells
  // the caller so.
  EXPECT_EQ(inPolygonMode, 1);
}

TEST_F(Vectors, TheGlyphOriginMovesEveryPointAndNoWindowIsTheWholePage) {
  PATHOBJ* path = EngCreatePath();
  ASSERT_TRUE(PATHOBJ_bMoveTo(path, Fix(1, 2)));
  POINTFIX to[] = {Fix(4, 6)};
  ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, to, 1));
  const POINTL origin{1000, -50};
  target.glyphOrigin = &origin;
  ASSERT_TRUE(kodo5e::EmitHpgl2Path(target, path, nullptr, false, nullptr, nullptr));
  EngDeletePath(path);
  // Only the absolute start takes the origin: 1 + 1000 and 2 - 50 give (1001,-48). The relative
  // step stays (3,4).
  EXPECT_EQ(Listed(), (Lines{"IW", "PE abs up (1001,-48)", "PE (3,4)"}));
  EXPECT_EQ(inPolygonMode, 0);
}

TEST_F(Vectors, ABezierBatchOfFourPointsFailsAndAnEmptyPathIsDone) {
  POINTFIX points[] = {Fix(0, 0), Fix(1, 1), Fix(2, 2), Fix(3, 3), Fix(4, 4)};
  // The first of the five points starts the subpath, which leaves four for curves that need three
  // each. Returning FALSE marks this as the last batch, as path enumeration does.
  const kodo5e::PathBatchSource four = [&](PATHDATA& batch) {
    batch = PATHDATA{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, 5, points};
    return FALSE;
  };
  EXPECT_FALSE(kodo5e::EmitHpgl2Batches(target, 1, four, nullptr, false, nullptr, nullptr));
  PATHOBJ* empty = EngCreatePath();
  EXPECT_TRUE(kodo5e::EmitHpgl2Path(target, empty, nullptr, false, nullptr, nullptr));
  EngDeletePath(empty);
}

// The number is doubled, with 1 added if it is negative, and written in base 64 with the lowest
// digit first. The last digit is offset by 191 and the earlier ones by 63. For -100 that is 201 =
// 3 x 64 + 9, so the bytes are 72 (0x48) and 194 (0xC2).
TEST_F(Vectors, PeNumbersFollowTheBase64Rule) {
  struct Case {
    int32_t value;
    std::string bytes;
  } cases[] = {
      {0, "\xBF"}, {10, "\xD3"}, {-5, "\xCA"}, {31, "\xFD"}, {32, "\x3F\xC0"}, {100, "\x47\xC2"}, {-100, "\x48\xC2"},
  };
  for (const Case& c : cases) {
    std::string out;
    kodo5e::AppendPeNumber(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
  }
}

TEST_F(Vectors, CosmeticStylesAndWidthsBecomeLineTypeAndPenWidth) {
  FLOAT_LONG style[2];
  // Dash and gap of 1 and 3 become shares of the whole: 25 and 75 percent in the UL command.
  style[0].l = 1, style[1].l = 3;
  LINEATTRS styled{};
  styled.elWidth.l = 1;
  styled.cstyle = 2;
  styled.pstyle = style;
  ASSERT_TRUE(kodo5e::SetHpgl2LineAttributes(target, styled, nullptr));
  ASSERT_TRUE(kodo5e::SetHpgl2LineAttributes(target, styled, nullptr));  // nothing changed: nothing sent
  LINEATTRS wide{};
  wide.elWidth.l = 3;
  ASSERT_TRUE(kodo5e::SetHpgl2LineAttributes(target, wide, nullptr));
  wide.elWidth.l = 7;
  wide.fl = LA_ALTERNATE;
  ASSERT_TRUE(kodo5e::SetHpgl2LineAttributes(target, wide, nullptr));
  EXPECT_EQ(Sent(), "PW0.084;UL8,25.00,75.00;LT8,4.0000,1PW0.104;LT;PW7;");
}

TEST_F(Vectors, GeometricLinesSendEndsJoinMiterAndAWidthInMillimetres) {
  LINEATTRS line{};
  line.fl = LA_GEOMETRIC;
  line.iEndCap = ENDCAP_SQUARE;
  line.iJoin = JOIN_BEVEL;
  line.eMiterLimit = 0.5f;
  line.elWidth.e = 12.7f;  // 12 pixels: 12 x 8467 / 2000 = 50 hundredths
  ASSERT_TRUE(kodo5e::SetHpgl2LineAttributes(target, line, nullptr));
  // The miter limit is cut to a whole number and is at least 1, so 0.5 gives 1 and 10.9 gives 10.
  // A width of 0.2 counts as one pixel: 8467 / 2000 is 4 hundredths, sent as 0.04.
  line.iEndCap = ENDCAP_ROUND, line.iJoin = JOIN_MITER, line.eMiterLimit = 10.9f, line.elWidth.e = 0.2f;
  ASSERT_TRUE(kodo5e::SetHpgl2LineAttributes(target, line, nullptr));
  EXPECT_EQ(Sent(), "LA1,2,2,5,3,1;PW0.50;LA1,4,2,1,3,10;PW0.04;");
}

TEST_F(Vectors, AFailedWriteFailsThePath) {
  channel.bookletPrint = TRUE;  // the layout route without its spool loses every write
  PATHOBJ* path = EngCreatePath();
  ASSERT_TRUE(PATHOBJ_bMoveTo(path, Fix(1, 2)));
  POINTFIX to[] = {Fix(4, 6)};
  ASSERT_TRUE(PATHOBJ_bPolyLineTo(path, to, 1));
  // Unlike the empty path, which has nothing to send and succeeds, a path whose bytes are lost
  // must report failure.
  EXPECT_FALSE(kodo5e::EmitHpgl2Path(target, path, nullptr, false, nullptr, nullptr));
  EngDeletePath(path);
}

}  // namespace
