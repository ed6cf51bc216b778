#pragma once

// Dashed, dotted and dash-dot lines and curves drawn with any pen: a pattern of lengths walked along
// the line, dashes drawn and gaps skipped, onto whatever draws plain lines and curves.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "leafwright/draw_obj.h"

namespace leafwright {

// Where a DashLine draws: a current position, plain lines and cubic curves from it.
class DashCanvas {
 public:
  virtual ~DashCanvas() = default;
  virtual void MoveTo(DocPoint to) = 0;
  virtual void LineTo(DocPoint to) = 0;
  virtual void BezierTo(const std::array<DocPoint, 3>& points) = 0;
};

// Walks the line from `from` to `to` one unit at a time along its major axis, the minor axis
// stepping by the error term: `visit(step, steps, at)` for each step 1 to `steps` (the major
// length), `at` the point after that step (the last one is `to`).
template <class Visit>
void WalkLine(DocPoint from, DocPoint to, Visit&& visit) {
  const std::int64_t dx = std::int64_t{to.x} - from.x, dy = std::int64_t{to.y} - from.y;
  const bool alongX = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t major = alongX ? std::llabs(dx) : std::llabs(dy);
  const std::int64_t minor = alongX ? std::llabs(dy) : std::llabs(dx);
  const int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
  DocPoint at = from;
  std::int64_t error = major;
  for (std::int64_t step = 1; step <= major; ++step) {
    error -= minor;
    const bool minorStep = error <= 0;
    if (minorStep) error += major;
    if (alongX) {
      at.x += stepX;
      if (minorStep) at.y += stepY;
    } else {
      at.y += stepY;
      if (minorStep) at.x += stepX;
    }
    visit(step, major, at);
  }
}

inline constexpr int kMaxDashEntries = 8;

// The pattern of a line style for a pen `width` wide: even entries dashes, odd entries gaps; the
// number of entries (0 for a solid line). Compact patterns have short dots and wide gaps; styles
// above 5 have gaps twice as wide.
int MakeDashPattern(std::array<int, kMaxDashEntries>& pattern, bool compact, int width, int style);

class DashLine {
 public:
  // Without entries the lines and curves are plain.
  DashLine(DashCanvas& canvas, std::span<const int> pattern);

  // Replaces the pattern and starts it again. Every entry is at least one unit long, so a zero-width
  // pen's pattern still moves along the line.
  void SetPattern(std::span<const int> pattern);
  // Starts the pattern again with its first dash.
  void Reset();
  // Starts the pattern again at (x, y).
  void MoveTo(int x, int y);
  // The pattern goes on from where the previous line left it, so a polyline keeps its rhythm.
  void LineTo(int x, int y);
  void BezierTo(const std::array<DocPoint, 3>& points);

 private:
  void NextEntry();

  DashCanvas& canvas_;
  std::vector<int> pattern_;
  std::size_t position_ = 0;
  int left_ = 0;
  DocPoint current_;
};

}  // namespace leafwright
