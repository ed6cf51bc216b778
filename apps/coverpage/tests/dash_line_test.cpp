/*
 * Checks how styles become lists of dash and gap lengths, and how DashLine applies such a list to
 * lines and curves. DashLine draws on a RecordingCanvas, which turns each call into a string, so a
 * test compares the exact sequence of moves and strokes. DashLine remembers its position and its
 * place in the pattern between calls; clearing the recorded calls leaves that state alone, and
 * several tests depend on this.
 */
#include "leafwright/dash_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace leafwright {
namespace {

// Records what the line draws: "M x,y", "L x,y", "B x,y x,y x,y".
struct RecordingCanvas : DashCanvas {
  std::vector<std::string> calls;
  static std::string Text(DocPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
  void MoveTo(DocPoint to) override { calls.push_back("M " + Text(to)); }
  void LineTo(DocPoint to) override { calls.push_back("L " + Text(to)); }
  void BezierTo(const std::array<DocPoint, 3>& p) override {
    calls.push_back("B " + Text(p[0]) + " " + Text(p[1]) + " " + Text(p[2]));
  }
};

using Calls = std::vector<std::string>;

TEST(DashPattern, EntriesOfEachStyle) {
  struct Case {
    int style;
    bool compact;
    int width;
    std::vector<int> entries;
  };
  const Case cases[] = {
      {0, false, 2, {}},
      {1, false, 2, {6, 2}},
      {6, false, 2, {6, 4}},
      {2, false, 2, {2, 2}},
      {7, true, 2, {1, 8}},
      {3, false, 2, {6, 2, 2, 2}},
      {3, true, 2, {4, 4, 1, 4}},
      {8, false, 2, {6, 4, 2, 4}},
      {4, false, 1, {3, 1, 1, 1, 1, 1}},
      {9, true, 1, {2, 4, 1, 4, 1, 4}},
      {5, false, 1, {3, 1, 1, 1, 1, 1, 1, 1}},
      {12, false, 1, {3, 2, 1, 2, 1, 2, 1, 2}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "style " << test.style << (test.compact ? " compact" : ""));
    std::array<int, kMaxDashEntries> pattern{};
    const int count = MakeDashPattern(pattern, test.compact, test.width, test.style);
    // Only the first count entries belong to the pattern; style 0 gives none, which means a solid
    // line.
    EXPECT_EQ(std::vector<int>(pattern.begin(), pattern.begin() + count), test.entries);
  }
}

TEST(DashLine, StraightLinesCutIntoDashes) {
  struct Case {
    const char* name;
    std::vector<int> pattern;
    DocPoint from, to;
    Calls calls;
  };
  const Case cases[] = {
      {"ends inside a gap", {3, 2}, {0, 0}, {9, 0}, {"M 0,0", "L 3,0", "M 5,0", "L 8,0"}},
      {"ends inside a dash", {3, 2}, {0, 0}, {12, 0}, {"M 0,0", "L 3,0", "M 5,0", "L 8,0", "M 10,0", "L 12,0"}},
      {"ends where a dash ends", {3, 2}, {0, 0}, {8, 0}, {"M 0,0", "L 3,0", "M 5,0", "L 8,0"}},
      {"leftwards", {3, 2}, {9, 0}, {0, 0}, {"M 9,0", "L 6,0", "M 4,0", "L 1,0"}},
      {"steep, the minor axis stepping", {2, 2}, {0, 0}, {2, 6}, {"M 0,0", "L 0,2", "M 1,4", "L 2,6"}},
      {"solid", {}, {0, 0}, {9, 0}, {"M 0,0", "L 9,0"}},
      {"zero-width entries still move on", {0, 0}, {0, 0}, {3, 0}, {"M 0,0", "L 1,0", "M 2,0", "L 3,0"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingCanvas canvas;
    DashLine line(canvas, test.pattern);
    line.MoveTo(test.from.x, test.from.y);
    line.LineTo(test.to.x, test.to.y);
    EXPECT_EQ(canvas.calls, test.calls);
  }
}

TEST(DashLine, ARectangleKeepsItsRhythmAroundTheCorners) {
  RecordingCanvas canvas;
  const int pattern[] = {4, 2};
  DashLine line(canvas, pattern);
  line.MoveTo(0, 0);
  line.LineTo(5, 0);  // a dash 0-4, a gap from 4 that goes on round the corner
  // One unit of the gap is left from the first side, so the dash starts at 5,1 and its 4 units end
  // exactly on the corner. The full gap then opens the next side, up to 3,5.
  line.LineTo(5, 5);
  line.LineTo(0, 5);  // ends inside a dash, which goes on round the next corner
  // The dash has used 3 of its 4 units, so it runs on to 0,4 without a move.
  line.LineTo(0, 0);
  const Calls expected{"M 0,0", "L 4,0", "M 5,1", "L 5,5", "M 3,5", "L 0,5", "L 0,4", "M 0,2", "L 0,0"};
  EXPECT_EQ(canvas.calls, expected);
  // MoveTo starts the pattern again.
  canvas.calls.clear();
  line.MoveTo(0, 0);
  // Had the state carried over, the dash from the last side, with 2 of its 4 units used, would
  // have stopped at 2,0.
  line.LineTo(5, 0);
  EXPECT_EQ(canvas.calls, (Calls{"M 0,0", "L 4,0"}));
}

TEST(DashLine, CurvesCutIntoDashesByArcLength) {
  RecordingCanvas canvas;
  const int pattern[] = {40, 20};
  DashLine line(canvas, pattern);
  line.MoveTo(0, 0);
  line.BezierTo({DocPoint{33, 0}, DocPoint{67, 0}, DocPoint{100, 0}});
  // The straight curve of 100 units: dash to 40, gap to 60, dash to the end, which uses the dash up;
  // the gap after it begins at the end.
  ASSERT_EQ(canvas.calls.size(), 5u);
  EXPECT_EQ(canvas.calls[0], "M 0,0");
  // Only the end point is compared, not the control points of the cut piece. The space before 40,0
  // keeps a value such as 140,0 from matching.
  EXPECT_TRUE(canvas.calls[1].starts_with("B ") && canvas.calls[1].ends_with(" 40,0")) << canvas.calls[1];
  EXPECT_EQ(canvas.calls[2], "M 60,0");
  EXPECT_TRUE(canvas.calls[3].starts_with("B ") && canvas.calls[3].ends_with(" 100,0")) << canvas.calls[3];
  EXPECT_EQ(canvas.calls[4], "M 100,0");
  // The next curve goes on with that gap of 20.
  canvas.calls.clear();
  line.BezierTo({DocPoint{100, 33}, DocPoint{100, 67}, DocPoint{100, 100}});
  ASSERT_GE(canvas.calls.size(), 2u);
  // The gap uses the first 20 units of the new curve, and the dash of 40 then ends at 60.
  EXPECT_EQ(canvas.calls[0], "M 100,20");
  EXPECT_TRUE(canvas.calls[1].starts_with("B ") && canvas.calls[1].ends_with(" 100,60")) << canvas.calls[1];
}

TEST(DashLine, PlainCurveWithoutAPattern) {
  RecordingCanvas canvas;
  // With no pattern the curve reaches the canvas whole, its control points unchanged.
  DashLine line(canvas, {});
  line.MoveTo(1, 2);
  line.BezierTo({DocPoint{3, 4}, DocPoint{5, 6}, DocPoint{7, 8}});
  EXPECT_EQ(canvas.calls, (Calls{"M 1,2", "B 3,4 5,6 7,8"}));
}

}  // namespace
}  // namespace leafwright
