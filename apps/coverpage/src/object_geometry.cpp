// Where objects are: handles, hit tests, moves and copies.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "leafwright/draw_doc.h"
#include "leafwright/draw_obj.h"

namespace leafwright {

namespace {

constexpr double kLineBand = 7;  // half-width of a line's hit band, in logical units

struct Span {
  double low, high;
};

// The rectangles share an area (an empty intersection does not count).
bool Overlap(const DocRect& a, const DocRect& b) {
  // Both rectangles must be normalised first, with top as the smaller y. Strict comparisons mean
  // that shared edges do not count, and that a rectangle without width or height overlaps nothing.
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool IsPoint(const DocRect& r) { return r.left == r.right && r.top == r.bottom; }

// The difference is taken in 64 bits because two distant 32-bit coordinates would overflow. It is
// truncated towards the first argument: Mid(0, 5) is 2 and Mid(5, 0) is 3.
std::int64_t Mid(std::int32_t a, std::int32_t b) { return a + (static_cast<std::int64_t>(b) - a) / 2; }

template <std::size_t N>
Span Project(const std::array<std::array<double, 2>, N>& points, double ax, double ay) {
  // The inverted infinities let the first point set both ends.
  Span span{INFINITY, -INFINITY};
  for (const auto& p : points) {
    const double v = p[0] * ax + p[1] * ay;
    span.low = std::min(span.low, v);
    span.high = std::max(span.high, v);
  }
  return span;
}

// Whether the convex quadrilateral and the (normalised) rectangle touch: no separating axis
// among the rectangle's axes and the quadrilateral's edge normals.
bool QuadTouchesRect(const std::array<std::array<double, 2>, 4>& quad, const DocRect& r) {
  const std::array<std::array<double, 2>, 4> box{{{double(r.left), double(r.top)},
                                                  {double(r.right), double(r.top)},
                                                  {double(r.right), double(r.bottom)},
                                                  {double(r.left), double(r.bottom)}}};
  std::vector<std::array<double, 2>> axes{{1, 0}, {0, 1}};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& a = quad[i];
    const auto& b = quad[(i + 1) % 4];
    // The edge turned by a quarter circle. It is not scaled to unit length, which is harmless
    // because both shapes are projected on the same axis.
    axes.push_back({-(b[1] - a[1]), b[0] - a[0]});
  }
  for (const auto& axis : axes) {
    // Two equal corners give a zero axis, on which everything projects to 0 and nothing can be
    // separated.
    if (axis[0] == 0 && axis[1] == 0) continue;
    const Span p = Project(quad, axis[0], axis[1]);
    const Span q = Project(box, axis[0], axis[1]);
    // One axis with a gap proves the shapes apart. Equal ends are no gap, so touching counts as a
    // hit here, unlike in Overlap.
    if (p.high < q.low || q.high < p.low) return false;
  }
  return true;
}

}  // namespace

// Sorts by number, so afterwards top is the smaller y, which is the lower edge on a page whose y
// grows upwards. Code working on the result must keep this in mind.
DocRect Normalized(const DocRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Handles run clockwise from the top-left corner, with odd numbers at corners and even ones at
// edge middles. Number 8 and any unknown number give the left middle.
DocPoint CDrawObj::HandlePoint(int handle) const {
  const DocRect& r = position;
  const std::int32_t cx = Clamp32(Mid(r.left, r.right));
  const std::int32_t cy = Clamp32(Mid(r.top, r.bottom));
  switch (handle) {
    case 1:
      return {r.left, r.top};
    case 2:
      return {cx, r.top};
    case 3:
      return {r.right, r.top};
    case 4:
      return {r.right, cy};
    case 5:
      return {r.right, r.bottom};
    case 6:
      return {cx, r.bottom};
    case 7:
      return {r.left, r.bottom};
    default:
      return {r.left, cy};
  }
}

bool CDrawObj::Intersects(const DocRect& rect) const { return Overlap(Normalized(position), Normalized(rect)); }

// An unchanged rectangle returns early, so it does not mark the document modified; objects of type
// 4 skip that shortcut. An object without a document just takes the new position.
void CDrawObj::MoveTo(const DocRect& rect) {
  if (rect == position && objectType != 4) return;
  position = rect;
  if (document) document->SetModifiedFlag();
}

// Copies only the pen, the brush and their flags onto the object that NewOfSameClass returns.
std::unique_ptr<CDrawObj> CDrawObj::Clone() const {
  auto clone = NewOfSameClass();
  clone->penFlag = penFlag;
  clone->pen = pen;
  clone->brushFlag = brushFlag;
  clone->brush = brush;
  return clone;
}

CDrawObj& CDrawObj::Clone(CDrawDoc& doc) const { return doc.AddObject(Clone()); }

// A line's second handle is its end point, stored as right and bottom, which the base class
// numbers 5. MoveHandleTo and HandleCursor make the same translation.
DocPoint CDrawRect::HandlePoint(int handle) const {
  return CDrawObj::HandlePoint(shape == kLine && handle == 2 ? 5 : handle);
}

bool CDrawRect::Intersects(const DocRect& rect) const {
  const DocRect mine = Normalized(position);
  const DocRect test = Normalized(rect);
  // A horizontal or vertical line has a box without area, which Overlap rejects, so lines go on to
  // the exact test as long as neither rectangle is a single point.
  if (!Overlap(mine, test) && !(shape == kLine && !IsPoint(test) && !IsPoint(mine))) return false;
  switch (shape) {
    case kEllipse: {
      // The test rectangle's point nearest the centre, measured in the ellipse's own units.
      const double cx = (double(mine.left) + mine.right) / 2, cy = (double(mine.top) + mine.bottom) / 2;
      const double a = (double(mine.right) - mine.left) / 2, b = (double(mine.bottom) - mine.top) / 2;
      if (a <= 0 || b <= 0) return false;
      // Clamping the centre into the rectangle gives its nearest point. With half-axes 100 and 50,
      // an offset of 80 and 30 gives 0.64 + 0.36 = 1, which is just a hit.
      const double nx = std::clamp(cx, double(test.left), double(test.right));
      const double ny = std::clamp(cy, double(test.top), double(test.bottom));
      const double dx = (nx - cx) / a, dy = (ny - cy) / b;
      return dx * dx + dy * dy <= 1;
    }
    case kLine: {
      double band = kLineBand;
      // Widths up to 14 fit the fixed band of 7 on each side; a pen of 20 widens it to 10.
      if (pen.widthX > 14) band = pen.widthX / 2.0;
      // Taken from position and not from the normalised copy, which would lose which diagonal the
      // line follows.
      const double x1 = position.left, y1 = position.top, x2 = position.right, y2 = position.bottom;
      std::array<std::array<double, 2>, 4> quad;
      // The band is laid along the axis the line covers least, so the quadrilateral keeps its area
      // for flat and steep lines alike.
      if (std::abs(x2 - x1) >= std::abs(y2 - y1)) {
        quad = {{{x1, y1 - band}, {x2, y2 - band}, {x2, y2 + band}, {x1, y1 + band}}};
      } else {
        quad = {{{x1 - band, y1}, {x2 - band, y2}, {x2 + band, y2}, {x1 + band, y1}}};
      }
      return QuadTouchesRect(quad, test);
    }
    default:
      // For the remaining shapes the overlap of the bounding boxes is enough.
      return true;
  }
}

// Moves only the points, each held within 32 bits; position is left to the caller.
void CDrawRect::OffsetPoints(std::int32_t dx, std::int32_t dy) {
  for (DocPoint& p : points) {
    p.x = Clamp32(static_cast<std::int64_t>(p.x) + dx);
    p.y = Clamp32(static_cast<std::int64_t>(p.y) + dy);
  }
}

// Adds a point unless it repeats the last one, then rebuilds the bounding box from all points,
// with top as the largest y. MoveTo stores the box and marks the document modified.
void CDrawRect::AddPoint(DocPoint point) {
  if (!points.empty() && points.back() == point) return;
  if (static_cast<std::int32_t>(points.size()) >= pointCapacity) pointCapacity += 10;
  points.push_back(point);
  DocRect box{point.x, point.y, point.x, point.y};
  for (const DocPoint& p : points) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.bottom = std::min(box.bottom, p.y);
    box.top = std::max(box.top, p.y);
  }
  MoveTo(box);
}

CDrawObj* CDrawDoc::ObjectAt(DocPoint point) const {
  // Widens the point to a square reaching 7 units each way, so thin objects are easier to hit.
  const DocRect square{Clamp32(std::int64_t{point.x} - 7), Clamp32(std::int64_t{point.y} + 7),
                       Clamp32(std::int64_t{point.x} + 7), Clamp32(std::int64_t{point.y} - 7)};
  // CDrawDoc::Draw paints from first to last, so searching backwards finds the topmost object
  // first.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
    if ((*it)->Intersects(square)) return it->get();
  return nullptr;
}

// Shifts the object 10 units right and down while another has exactly the same position. The scan
// restarts after each shift, as the new place may match an object already passed: with others at
// offsets 0 and 10, it ends at 20.
void CDrawDoc::OffsetPastedObject(CDrawObj& object) const {
  for (bool moved = true; moved;) {
    moved = false;
    for (const auto& other : objects_) {
      if (other.get() == &object || other->position != object.position) continue;
      const DocRect& r = object.position;
      const DocRect next{Clamp32(std::int64_t{r.left} + 10), Clamp32(std::int64_t{r.top} - 10),
                         Clamp32(std::int64_t{r.right} + 10), Clamp32(std::int64_t{r.bottom} - 10)};
      const DocRect n = Normalized(next);
      // Stops at the last position if the next would reach the page's right or bottom edge, even
      // though it still coincides with another object. After Normalized, n.top is the lower edge.
      if (n.right >= pageWidth_ / 2 || n.top <= -pageHeight_ / 2) return;
      object.position = next;
      moved = true;
      break;
    }
  }
}

}  // namespace leafwright
