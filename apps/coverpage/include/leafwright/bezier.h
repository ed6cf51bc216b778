#pragma once

// Cubic Bezier geometry for drawing ellipses and dashed outlines: an ellipse as four segments, the
// split of a segment, and the walk along a segment by arc length.
#include <array>

#include "leafwright/draw_obj.h"

namespace leafwright {

struct BezierPoint {
  double x = 0, y = 0;
  bool operator==(const BezierPoint&) const = default;
};

BezierPoint operator+(BezierPoint a, BezierPoint b);
BezierPoint operator*(BezierPoint a, double factor);

// A coordinate rounded as the drawing rounds it: plus 0.5, truncated toward zero, held within the
// 32-bit range.
std::int32_t RoundCoordinate(double value);

// The ellipse inside the rectangle: the start point, then four segments of three points each.
std::array<DocPoint, 13> EllipseToBezier(const DocRect& rect);

struct BezierSegment {
  BezierPoint p0, p1, p2, p3;  // start, control points, end
  bool operator==(const BezierSegment&) const = default;

  // Splits at `t` (0 to 1): `first` becomes the part up to the point at t, this segment the rest.
  void Split(double t, BezierSegment& first);
  // The two halves; this segment stays as it is.
  void Halve(BezierSegment& first, BezierSegment& second) const;
  std::array<DocPoint, 4> RoundPoints() const;
  // Walks `remaining` units along the segment from its start and returns the parameter where they
  // are used up, or 1 when the segment ends first; `remaining` loses the length walked.
  double Advance(int& remaining) const;
};

}  // namespace leafwright
