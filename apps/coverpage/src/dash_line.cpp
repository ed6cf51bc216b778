/*
 * Cuts lines and curves into dashes and gaps for a canvas. Even pattern entries are drawn and odd
 * ones skipped; position_ and left_ record the current entry and how much of it remains. LineTo
 * and BezierTo carry both on from one segment to the next, so the pattern runs round corners,
 * while MoveTo starts it afresh.
 */
#include "leafwright/dash_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "leafwright/bezier.h"

namespace leafwright {

// A count of 0 means an unbroken line, and styles above 5 double the gap. Width 10, style 3, not
// compact, gives 30, 10, 10, 10: dash, gap, dot, gap.
int MakeDashPattern(std::array<int, kMaxDashEntries>& pattern, bool compact, int width, int style) {
  const int dash = compact ? 2 * width : 3 * width;
  const int dot = compact ? 1 : width;
  const int gap = (compact ? 2 * width : width) * (style > 5 ? 2 : 1);
  int count = 0;
  switch (style) {
    case 0:
      count = 0;
      break;
    case 1:
    case 6:
      count = 2;
      break;
    case 2:
    case 7:
      count = 2;
      break;
    case 3:
    case 8:
      count = 4;
      break;
    case 4:
    case 9:
      count = 6;
      break;
    default:
      count = 8;
      break;
  }
  const bool dotsOnly = style == 2 || style == 7;
  for (int i = 0; i < count; ++i) pattern[i] = i % 2 ? gap : (i == 0 && !dotsOnly ? dash : dot);
  return count;
}

DashLine::DashLine(DashCanvas& canvas, std::span<const int> pattern) : canvas_(canvas) { SetPattern(pattern); }

void DashLine::SetPattern(std::span<const int> pattern) {
  pattern_.clear();
  // Entries of at least 1 are needed, as LineTo counts left_ down before testing for zero.
  for (int entry : pattern) pattern_.push_back(std::max(entry, 1));
  Reset();
}

void DashLine::Reset() {
  position_ = 0;
  left_ = pattern_.empty() ? 0 : pattern_.front();
}

void DashLine::MoveTo(int x, int y) {
  Reset();
  current_ = {x, y};
  canvas_.MoveTo(current_);
}

void DashLine::NextEntry() {
  position_ = (position_ + 1) % pattern_.size();
  left_ = pattern_[position_];
}

void DashLine::LineTo(int x, int y) {
  const DocPoint end{x, y};
  if (pattern_.empty()) {
    canvas_.LineTo(end);
    current_ = end;
    return;
  }
  bool finished = false;
  WalkLine(current_, end, [&](std::int64_t step, std::int64_t steps, DocPoint at) {
    if (--left_ != 0) return;
    NextEntry();
    // An odd entry now is a gap: the dash before it ends here.
    if (position_ % 2)
      canvas_.LineTo(at);
    else
      canvas_.MoveTo(at);
    if (step == steps) finished = true;
  });
  // A dash still running is drawn to the end and its remainder kept in left_; if the last step
  // finished an entry, the canvas is already there.
  if (!finished && position_ % 2 == 0) canvas_.LineTo(end);
  current_ = end;
}

void DashLine::BezierTo(const std::array<DocPoint, 3>& points) {
  if (pattern_.empty()) {
    canvas_.BezierTo(points);
    current_ = points[2];
    return;
  }
  auto real = [](DocPoint p) { return BezierPoint{static_cast<double>(p.x), static_cast<double>(p.y)}; };
  BezierSegment rest{real(current_), real(points[0]), real(points[1]), real(points[2])};
  for (;;) {
    const double t = rest.Advance(left_);
    BezierSegment piece;
    rest.Split(t, piece);
    // Only the drawn copy is rounded; rest stays in doubles, so rounding errors do not build up
    // from piece to piece.
    const std::array<DocPoint, 4> rounded = piece.RoundPoints();
    if (position_ % 2 == 0)
      canvas_.BezierTo({rounded[1], rounded[2], rounded[3]});
    else
      canvas_.MoveTo(rounded[3]);
    // The curve ended inside the entry: the next line or curve goes on with it.
    if (left_ != 0) break;
    NextEntry();
  }
  current_ = points[2];
}

}  // namespace leafwright
