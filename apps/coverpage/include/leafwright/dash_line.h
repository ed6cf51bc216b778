#pragma once

// Dashed, dotted and dash-dot lines and curves drawn with any pen: a pattern of lengths walked along
// the line, dashes drawn and gaps skipped, onto whatever draws plain lines and curves.
#include <array>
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
