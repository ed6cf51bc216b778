#pragma once

// Paths stroked as chains of one-pixel boxes, the way both drivers draw lines on banded pages: each
// segment walked a pixel at a time (along its axis when straight, else by Bresenham's walk along the
// longer axis), each step a box from the previous point to the current one; a dashed line skips the
// steps of its gaps.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platformgdi/ddi.h"

namespace pcl {

// On and off runs in pixels; both 0 for a solid line.
struct PixelDash {
  int32_t on = 0, off = 0;
};

// The dash of styled line attributes with two or more entries: the first two, each x 100 / the sum
// of all entries; solid otherwise.
inline PixelDash DashOfStyle(const LINEATTRS* attributes) {
  if (attributes == nullptr || (attributes->fl & LA_STYLED) == 0 || attributes->cstyle < 2 ||
      attributes->pstyle == nullptr)
    return {};
  int64_t sum = 0;
  for (ULONG i = 0; i < attributes->cstyle; ++i) sum += attributes->pstyle[i].l;
  if (sum <= 0) return {};
  return {int32_t(attributes->pstyle[0].l * 100 / sum), int32_t(attributes->pstyle[1].l * 100 / sum)};
}

// Walks from `from` to `to` and hands each step's box (ordered corners) to box(RECTL) -> false to
// stop. A row or column stops one step before its end when `straightStopsBeforeEnd`.
template <class Box>
bool WalkPixelSteps(POINTL from, POINTL to, bool straightStopsBeforeEnd, PixelDash dash, Box box) {
  const LONG dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
  const LONG sx = to.x > from.x ? 1 : -1, sy = to.y > from.y ? 1 : -1;
  const bool straight = dx == 0 || dy == 0;
  const LONG steps = std::max(dx, dy) - (straight && straightStopsBeforeEnd ? 1 : 0);
  POINTL at = from;
  LONG error = (dx > dy ? dx : -dy) / 2;
  const int32_t period = dash.on + dash.off;
  for (LONG i = 0; i < steps; ++i) {
    const POINTL previous = at;
    const LONG e = error;
    if (e > -dx) {
      error -= dy;
      at.x += sx;
    }
    if (e < dy) {
      error += dx;
      at.y += sy;
    }
    if (period > 0 && i % period >= dash.on) continue;
    if (!box(RECTL{std::min(previous.x, at.x), std::min(previous.y, at.y), std::max(previous.x, at.x),
                   std::max(previous.y, at.y)}))
      return false;
  }
  return true;
}

// Walks a path's batches in whole pixels (28.4 coordinates truncated, y moved down by `shiftY`):
// the first point of each sub-path goes to start(POINTL); the rest of a batch to
// visit(points, flags, current, first) -> false to stop, which moves `current` itself.
template <class Start, class Visit>
BOOL WalkPathInPixels(PATHOBJ* path, LONG shiftY, Start start, Visit visit) {
  PATHOBJ_vEnumStart(path);
  PATHDATA batch{};
  POINTL current{0, 0}, first{0, 0};
  std::vector<POINTL> points;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &batch);
    const POINTFIX* p = batch.pptfx;
    const ULONG count = p != nullptr ? batch.count : 0;
    points.clear();
    for (ULONG i = 0; i < count; ++i) points.push_back({p[i].x >> 4, (p[i].y >> 4) + shiftY});
    if ((batch.flags & PD_BEGINSUBPATH) != 0 && !points.empty()) {
      first = current = points.front();
      start(current);
      points.erase(points.begin());
    }
    if (!visit(points, batch.flags, current, first)) return FALSE;
  } while (more);
  return TRUE;
}

// Strokes a path as pixel boxes: start(POINTL) at each sub-path's first point, segment() before
// each segment, box(RECTL) for each step; a closed figure also returns to its first point. FALSE
// for a Bezier batch that does not hold whole triples (its points are joined by straight segments)
// or when a callback answers false.
template <class Start, class Segment, class Box>
BOOL StrokePathInPixelSteps(PATHOBJ* path, LONG shiftY, bool straightStopsBeforeEnd, PixelDash dash, Start start,
                            Segment segment, Box box) {
  if (path == nullptr) return FALSE;
  const auto draw = [&](POINTL from, POINTL to) {
    return segment() && WalkPixelSteps(from, to, straightStopsBeforeEnd, dash, box);
  };
  return WalkPathInPixels(path, shiftY, start,
                          [&](const std::vector<POINTL>& points, FLONG flags, POINTL& current, POINTL first) {
                            if ((flags & PD_BEZIERS) != 0 && points.size() % 3 != 0) return false;
                            for (const POINTL& next : points) {
                              if (!draw(current, next)) return false;
                              current = next;
                            }
                            if ((flags & PD_ENDSUBPATH) != 0 && (flags & PD_CLOSEFIGURE) != 0) {
                              if (!draw(current, first)) return false;
                              current = first;
                            }
                            return true;
                          });
}

}  // namespace pcl
