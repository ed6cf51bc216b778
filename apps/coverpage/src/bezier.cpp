#include "leafwright/bezier.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace leafwright {

namespace {

constexpr double kTolerance = 0.5;
// Half of 4 (sqrt 2 - 1) / 3: the control point distance of a quarter ellipse per unit of width.
constexpr double kEllipseControl = 0.2761423749154;
// Halving stops here, so a segment with coordinates past any page (or not numbers at all) ends the
// walk instead of the stack.
constexpr int kMaxDepth = 40;

double Distance(BezierPoint a, BezierPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

BezierPoint Midpoint(BezierPoint a, BezierPoint b) { return (a + b) * 0.5; }

// One arc-length walk: the length taken so far, the parameter reached and the length wanted (0
// once it is reached).
struct Walk {
  double target;
  double walked = 0;
  double t = 0;

  void Piece(const BezierSegment& piece, int depth) {
    if (target == 0) return;
    const double polygon = Distance(piece.p0, piece.p1) + Distance(piece.p1, piece.p2) + Distance(piece.p2, piece.p3);
    const bool flat = polygon - Distance(piece.p0, piece.p3) <= kTolerance || depth >= kMaxDepth;
    if (flat && walked + polygon <= target + kTolerance) {
      walked += polygon;
      t += std::ldexp(1.0, -depth);
      if (std::fabs(target - walked) <= kTolerance) target = 0;
      return;
    }
    if (depth >= kMaxDepth) {
      // A piece that cannot be halved further and does not fit: the walk ends where it is.
      target = 0;
      return;
    }
    BezierSegment first, second;
    piece.Halve(first, second);
    Piece(first, depth + 1);
    if (target != 0) Piece(second, depth + 1);
  }
};

}  // namespace

BezierPoint operator+(BezierPoint a, BezierPoint b) { return {a.x + b.x, a.y + b.y}; }
BezierPoint operator*(BezierPoint a, double factor) { return {a.x * factor, a.y * factor}; }

std::int32_t RoundCoordinate(double value) {
  const double rounded = std::trunc(value + 0.5);
  if (std::isnan(rounded)) return 0;
  if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

std::array<DocPoint, 13> EllipseToBezier(const DocRect& rect) {
  const std::int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  const std::int64_t cx = (left + right) / 2, cy = (top + bottom) / 2;
  const auto ox = static_cast<std::int64_t>(static_cast<double>(right - left) * kEllipseControl);
  const auto oy = static_cast<std::int64_t>(static_cast<double>(bottom - top) * kEllipseControl);
  auto at = [](std::int64_t x, std::int64_t y) { return DocPoint{Clamp32(x), Clamp32(y)}; };
  return {at(left, cy),        at(left, cy - oy), at(cx - ox, top),   at(cx, top),         at(cx + ox, top),
          at(right, cy - oy),  at(right, cy),     at(right, cy + oy), at(cx + ox, bottom), at(cx, bottom),
          at(cx - ox, bottom), at(left, cy + oy), at(left, cy)};
}

void BezierSegment::Split(double t, BezierSegment& first) {
  const BezierPoint a = p0 + (p1 + p0 * -1) * t;
  const BezierPoint b = p1 + (p2 + p1 * -1) * t;
  const BezierPoint c = p2 + (p3 + p2 * -1) * t;
  const BezierPoint ab = a + (b + a * -1) * t;
  const BezierPoint bc = b + (c + b * -1) * t;
  const BezierPoint at = ab + (bc + ab * -1) * t;
  first = {p0, a, ab, at};
  *this = {at, bc, c, p3};
}

void BezierSegment::Halve(BezierSegment& first, BezierSegment& second) const {
  const BezierPoint a = Midpoint(p0, p1), b = Midpoint(p1, p2), c = Midpoint(p2, p3);
  const BezierPoint ab = Midpoint(a, b), bc = Midpoint(b, c), at = Midpoint(ab, bc);
  first = {p0, a, ab, at};
  second = {at, bc, c, p3};
}

std::array<DocPoint, 4> BezierSegment::RoundPoints() const {
  auto round = [](BezierPoint p) { return DocPoint{RoundCoordinate(p.x), RoundCoordinate(p.y)}; };
  return {round(p0), round(p1), round(p2), round(p3)};
}

double BezierSegment::Advance(int& remaining) const {
  // A short length is measured from the rounded start, where the previous piece was drawn to.
  double correction = 0;
  if (static_cast<unsigned>(remaining) < 3) {
    const BezierPoint start{static_cast<double>(RoundCoordinate(p0.x)), static_cast<double>(RoundCoordinate(p0.y))};
    correction = Distance(p0, p3) - Distance(start, p3);
  }
  Walk walk{.target = remaining + correction};
  walk.Piece(*this, 0);
  const std::int64_t left = std::int64_t{remaining} - RoundCoordinate(walk.walked - correction);
  remaining = Clamp32(left);
  return walk.t;
}

}  // namespace leafwright
