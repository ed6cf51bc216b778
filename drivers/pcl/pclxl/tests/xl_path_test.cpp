// Paths and clips read back by the independent reader: line batches as narrow as their steps
// allow, curves, closed figures, pen widths of geometric lines, and clips written only when they
// change.
#include "kodoxl/xl_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platformgdi_testing/kit.h"
#include "xl_test_stream.h"

using namespace kodoxl;
using platformgdi_testing::PathBuilder;

namespace {

// Steps are taken from the previous point, not from the start. From (110,100) to (237,0) is
// 127,-100 and on to (109,-28) is -128,-28, which touches both ends of a signed byte. The same
// vector is reused and compared whole, so a call must replace its contents.
TEST(XlPathTest, PointTypeFollowsTheLargestStep) {
  std::vector<BYTE> data;
  const POINTL small[] = {{110, 100}, {237, 0}, {109, -28}};
  EXPECT_EQ(EncodeXlLineSteps({100, 100}, small, 3, data), kXlPointsSignedByte);
  EXPECT_EQ(data, (std::vector<BYTE>{10, 0, 127, BYTE(-100), BYTE(-128), BYTE(-28)}));

  // The second step is 128, one too many for a signed byte, and that widens the whole batch: the
  // first step of 10 takes two bytes too, low byte first.
  const POINTL wide[] = {{110, 100}, {238, 100}};
  EXPECT_EQ(EncodeXlLineSteps({100, 100}, wide, 2, data), kXlPointsSignedInt16);
  EXPECT_EQ(data, (std::vector<BYTE>{10, 0, 0, 0, 128, 0, 0, 0}));
  // The step down is -300, or 0xFED4 in 16 bits, stored as D4 FE.
  const POINTL back[] = {{100, -200}};
  EXPECT_EQ(EncodeXlLineSteps({100, 100}, back, 1, data), kXlPointsSignedInt16);
  EXPECT_EQ(data, (std::vector<BYTE>{0, 0, 0xD4, 0xFE}));
}

TEST(XlPathTest, SubPathsLinesCurvesAndClosedFigures) {
  PathBuilder path;
  // The line to y 150 is a step of 140, beyond a signed byte, so both points are written in 16
  // bits: 2 points of 4 bytes make the 8 bytes of data. The closing edge is left to CloseSubPath
  // and is not sent as a third line.
  path.MoveTo(10, 10).LineTo(20, 10).LineTo(20, 150).Close();
  // Curve points come out as absolute coordinates, unlike the relative steps of lines.
  path.MoveTo(300, 300).BezierTo(310, 290, 320, 310, 330, 300);
  auto stream = xl_tests::KeptStream();
  ASSERT_TRUE(WriteXlPath(stream.get(), path.get(), nullptr, nullptr));
  const auto lines = xl_tests::Listing(stream.get()).lines;
  const std::vector<std::string> expected = {
      "SetCursor Point=(10,10)", "LineRelPath NumberOfPoints=2 PointType=3 data=8", "CloseSubPath",
      "SetCursor Point=(300,300)", "BezierPath ControlPoint1=(310,290) ControlPoint2=(320,310) EndPoint=(330,300)"};
  EXPECT_EQ(lines, expected);

  // Geometric lines set the pen width before each batch; an empty path writes nothing.
  PathBuilder wide;
  wide.MoveTo(0, 0).LineTo(100, 0);
  FLOAT_LONG style{};
  LINEATTRS attributes{LA_GEOMETRIC, JOIN_MITER, ENDCAP_BUTT, {}, 1.0f, 0, &style, {}};
  // The width of a geometric line is read from the float member of the union, so it is set through
  // e and not l.
  attributes.elWidth.e = 7.0f;
  auto geometric = xl_tests::KeptStream();
  ASSERT_TRUE(WriteXlPath(geometric.get(), wide.get(), nullptr, &attributes));
  EXPECT_EQ(xl_tests::Listing(geometric.get()).lines,
            (std::vector<std::string>{"SetCursor Point=(0,0)", "SetPenWidth PenWidth=7",
                                      "LineRelPath NumberOfPoints=1 PointType=1 data=2"}));
  PathBuilder empty;
  auto none = xl_tests::KeptStream();
  // Compared with the length before the call instead of 0, so the check does not depend on what a
  // new stream already holds.
  const int32_t before = none->length;
  EXPECT_TRUE(WriteXlPath(none.get(), empty.get(), nullptr, nullptr));
  EXPECT_EQ(none->length, before);
}

// Every clip is set twice in a row, and the second call must add nothing. The exact positions in
// the listing prove it: any repeated clip would shift the lines after it.
TEST(XlPathTest, ClipsAreWrittenWhenTheyChange) {
  auto devmode = std::make_unique<pcl::PclDevmode>();
  XlPageState& state = XlPageStateOf(*devmode);
  ResetXlPageState(state);
  auto stream = xl_tests::KeptStream();
  const RECTL page{0, 0, 4000, 6000};
  ASSERT_TRUE(SetXlClip(stream.get(), state, nullptr, page));
  ASSERT_TRUE(SetXlClip(stream.get(), state, nullptr, page));
  auto rectangle = platformgdi_testing::MakeClip({{10, 20, 300, 400}});
  ASSERT_TRUE(SetXlClip(stream.get(), state, rectangle.get(), page));
  ASSERT_TRUE(SetXlClip(stream.get(), state, rectangle.get(), page));
  auto complex = platformgdi_testing::MakeClip({{10, 20, 300, 400}, {500, 20, 600, 100}});
  ASSERT_EQ(complex->iDComplexity, DC_COMPLEX);
  // A grey put in on purpose, to see it forgotten. Building the clip path sets a null brush in the
  // stream, so a remembered 30 would be wrong afterwards; -1 makes the next fill set its brush
  // again.
  state.brushGrey = 30;
  ASSERT_TRUE(SetXlClip(stream.get(), state, complex.get(), page));
  ASSERT_TRUE(SetXlClip(stream.get(), state, complex.get(), page));
  EXPECT_EQ(state.brushGrey, -1);
  const auto lines = xl_tests::Listing(stream.get()).lines;
  // Keeps the iterator ranges below inside the list. The full listing has 17 lines: two simple
  // clips, five of setup, nine of sub-paths and the final SetClipReplace.
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "SetClipToPage");
  EXPECT_EQ(lines[1], "SetClipRectangle BoundingBox=(10,20,300,400) ClipRegion=0");
  const std::vector<std::string> head = {"NewPath", "SetColorSpace ColorSpace=1", "SetBrushSource NullBrush=0",
                                         "SetPenSource GrayLevel=0", "SetPenWidth PenWidth=1"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 7), head);
  EXPECT_EQ(lines.back(), "SetClipReplace ClipRegion=0");
  // The engine's region holds the two rectangles as three bands: three closed sub-paths.
  const std::vector<std::string> bands = {
      "SetCursor Point=(10,20)",  "LineRelPath NumberOfPoints=3 PointType=3 data=12", "CloseSubPath",
      "SetCursor Point=(500,20)", "LineRelPath NumberOfPoints=3 PointType=1 data=6",  "CloseSubPath",
      "SetCursor Point=(10,100)", "LineRelPath NumberOfPoints=3 PointType=3 data=12", "CloseSubPath"};
  // The first and third bands are 290 dots wide and need 16-bit steps, 12 bytes for three points.
  // The second is 100 by 80 and fits in signed bytes, 6 in all. The bands are compared in order.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end() - 1), bands);
}

// Takes the coordinates after the equals sign of lines that begin with Rectangle. The match is at
// the start of the line, so SetClipRectangle is not picked up.
std::vector<std::string> Rectangles(const std::vector<std::string>& lines) {
  std::vector<std::string> boxes;
  for (const auto& line : lines)
    if (line.rfind("Rectangle", 0) == 0) boxes.push_back(line.substr(line.find('=') + 1));
  return boxes;
}

TEST(XlPixelStrokeTest, SegmentsAsPixelBoxesInTheBand) {
  auto devmode = std::make_unique<pcl::PclDevmode>();
  XlPageState& state = XlPageStateOf(*devmode);
  ResetXlPageState(state);
  PathBuilder path;
  path.MoveTo(0, 0).LineTo(4, 0).LineTo(7, 2).Close();
  auto stream = xl_tests::KeptStream();
  // Position 2300 lies in band 2, as 2300 / 1100 is 2 in integers. The path's own coordinates
  // count from the band's top, so its point (7,2) is drawn at y 2202.
  ASSERT_TRUE(StrokeXlPathAsPixels(stream.get(), state, path.get(), 0, nullptr, 2300));
  const auto lines = xl_tests::Listing(stream.get()).lines;
  ASSERT_GE(lines.size(), 4u);
  // Band 2 starts at 2200; black is grey 0, set once.
  EXPECT_EQ(lines[0], "SetCursor Point=(0,2200)");
  EXPECT_EQ(lines[1], "SetColorSpace ColorSpace=1");
  EXPECT_EQ(lines[2], "SetBrushSource GrayLevel=0");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetBrushSource GrayLevel=0"), 1);
  // The row stops before its end; the slope walks to its end point; the closing segment back.
  const std::vector<std::string> expected = {"(0,2200,1,2200)", "(1,2200,2,2200)", "(2,2200,3,2200)",  // (0,0) to (4,0)
                                             "(4,2200,5,2201)", "(5,2201,6,2201)", "(6,2201,7,2202)",  // (4,0) to (7,2)
                                             // back to (0,0) by its own walk
                                             "(6,2202,7,2202)", "(5,2201,6,2202)", "(4,2201,5,2201)", "(3,2201,4,2201)",
                                             "(2,2201,3,2201)", "(1,2200,2,2201)", "(0,2200,1,2200)"};
  // Order counts as well as content: three boxes for the row, three for the slope and seven for
  // the way back. The way back is walked afresh, so its boxes differ from those of the way out.
  EXPECT_EQ(Rectangles(lines), expected);
}

TEST(XlPixelStrokeTest, StyledLinesSkipTheirGaps) {
  auto devmode = std::make_unique<pcl::PclDevmode>();
  XlPageState& state = XlPageStateOf(*devmode);
  ResetXlPageState(state);
  PathBuilder path;
  // 121 dots long but drawn in 120 steps, since the walk stops short of the end, as with the row
  // in the test above.
  path.MoveTo(0, 10).LineTo(0, 131);
  // One unit on, one unit off. A unit covers 50 steps here, so the dots at y 10 to 59 are drawn,
  // 60 to 109 skipped and 110 to 129 drawn.
  FLOAT_LONG style[2] = {};
  style[0].l = 1;
  style[1].l = 1;
  LINEATTRS styled{LA_STYLED, 0, 0, {}, 0, 2, style, {}};
  auto stream = xl_tests::KeptStream();
  ASSERT_TRUE(StrokeXlPathAsPixels(stream.get(), state, path.get(), 0x0000FF, &styled, 0));
  const auto lines = xl_tests::Listing(stream.get()).lines;
  // The colour 0x0000FF is pure red, whose grey is 3 * 255 / 10 = 76 with the fraction dropped. It
  // is set once, so a gap does not cause the brush to be set again.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SetBrushSource GrayLevel=76"), 1);
  // 120 steps: 50 on, 50 off, 20 on.
  const auto boxes = Rectangles(lines);
  // Must stop the test on failure, because the fixed indices below would otherwise read past the
  // end.
  ASSERT_EQ(boxes.size(), 70u);
  EXPECT_EQ(boxes[49], "(0,59,0,60)");
  EXPECT_EQ(boxes[50], "(0,110,0,111)");
  EXPECT_EQ(boxes.back(), "(0,129,0,130)");
}

}  // namespace
