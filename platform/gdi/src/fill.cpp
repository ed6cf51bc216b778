// The scanline filler: a pixel is inside when its centre is (winding or alternate rule); and
// EngFillPath over it.
#include <algorithm>

#include "path.h"
#include "surface.h"

namespace platform::gdi {

namespace {

struct Edge {
  // Coordinates are in sixteenths of a pixel.
  std::int64_t x0, y0, x1, y1;  // y0 < y1
  // 1 if the figure ran towards larger y along this edge, -1 if it ran back; the winding count
  // adds these up.
  int direction;
};

// ceil(a / b) for b > 0.
std::int64_t CeilDiv(__int128 a, __int128 b) {
  // Division truncates towards zero, which is already the ceiling for negative values: -7 / 16
  // gives 0, while 9 / 16 is raised to 1.
  __int128 q = a / b;
  if (a % b != 0 && a > 0) ++q;
  return static_cast<std::int64_t>(q);
}

}  // namespace

// Walks the rows from top to bottom with a list of active edges and pairs up their sorted
// crossings. The result is one-pixel-high rectangles, ordered by row and then from left to right,
// all inside `limit`.
std::vector<RECTL> FillSpans(const std::vector<Polygon>& polygons, bool winding, const RECTL& limit) {
  std::vector<RECTL> spans;
  if (IsEmpty(limit)) return spans;
  std::vector<Edge> edges;
  for (const Polygon& polygon : polygons) {
    const auto& p = polygon.points;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const POINTFIX a = p[i], b = p[(i + 1) % p.size()];  // every figure is closed for filling
      // A horizontal edge separates nothing along a row and would make the crossing's divisor 0.
      if (a.y == b.y) continue;
      if (a.y < b.y) {
        edges.push_back({a.x, a.y, b.x, b.y, 1});
      } else {
        edges.push_back({b.x, b.y, a.x, a.y, -1});
      }
    }
  }
  if (edges.empty()) return spans;
  // The order lets nextEdge move only forward through the list.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  // Rows whose centre (16y + 8) lies in [y0, y1) of some edge, within the limit.
  std::int64_t top = CeilDiv(edges.front().y0 - 8, 16);
  // Edges that start above the limit are not lost: the first row visited activates all with y0 <=
  // yc.
  top = std::max<std::int64_t>(top, limit.top);
  std::vector<const Edge*> active;
  std::size_t nextEdge = 0;
  std::vector<std::pair<std::int64_t, int>> crossings;
  for (std::int64_t y = top; y < limit.bottom; ++y) {
    const std::int64_t yc = 16 * y + 8;
    while (nextEdge < edges.size() && edges[nextEdge].y0 <= yc) active.push_back(&edges[nextEdge++]);
    // An edge ends before y1, so a vertex on a row centre shared by two edges of one side counts
    // once, not twice.
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= yc; }),
                 active.end());
    if (active.empty()) {
      if (nextEdge == edges.size()) break;
      // Jump to the next edge's first row.
      y = std::max(y, CeilDiv(edges[nextEdge].y0 - 8, 16)) - 1;
      // The jump stops one row short because the loop's own increment follows.
      continue;
    }
    crossings.clear();
    for (const Edge* e : active) {
      // ceil of the crossing x: x0 + (yc - y0)(x1 - x0) / (y1 - y0).
      const __int128 num = __int128(e->x0) * (e->y1 - e->y0) + __int128(yc - e->y0) * (e->x1 - e->x0);
      // Rounding the crossing up changes no pixel, since centres are whole numbers of sixteenths.
      crossings.push_back({CeilDiv(num, e->y1 - e->y0), e->direction});
    }
    std::sort(crossings.begin(), crossings.end());
    int count = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      count += winding ? crossings[i].second : 1;
      const bool inside = winding ? count != 0 : (count & 1) != 0;
      if (!inside) continue;
      // Pixels with 16x + 8 in [start, end).
      std::int64_t x0 = CeilDiv(__int128(crossings[i].first) - 8, 16);
      // A crossing exactly on a centre starts a span with that pixel or ends it before: from 24 to
      // 40 gives x0 = 1 and x1 = 2, so only pixel 1.
      std::int64_t x1 = CeilDiv(__int128(crossings[i + 1].first) - 8, 16);
      x0 = std::max<std::int64_t>(x0, limit.left);
      x1 = std::min<std::int64_t>(x1, limit.right);
      if (x0 >= x1) continue;
      // Joins runs that touch or overlap on the same row, which keeps the list short for adjoining
      // figures.
      if (!spans.empty() && spans.back().top == y && spans.back().right >= x0) {
        spans.back().right = std::max(spans.back().right, LONG(x1));
      } else {
        spans.push_back({LONG(x0), LONG(y), LONG(x1), LONG(y + 1)});
      }
    }
  }
  return spans;
}

// Paints the union of the rectangles within clip and surface. Empty input and a mix that leaves
// the target alone succeed without reading the clip or brush.
bool FillRects(SURFOBJ* pso, const std::vector<RECTL>& rects, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin, MIX mix) {
  if (pso == nullptr) return false;
  const ULONG fore = mix & 0xFF, back = (mix >> 8) & 0xFF;
  // The foreground mix must be 1 to 16. The background mix may also be 0; it is checked here but
  // does not affect the drawing.
  if (fore < R2_BLACK || fore > R2_WHITE || back > R2_WHITE) return false;
  const BYTE rop3 = Rop3OfMix(fore);
  // 0xAA is the ROP3 that yields the destination: mix 11 gives the truth table 1010, which expands
  // to it.
  if (rects.empty() || rop3 == 0xAA) return true;
  pixman_region32_t region;
  std::vector<pixman_box32_t> boxes;
  boxes.reserve(rects.size());
  for (const RECTL& r : rects) boxes.push_back({r.left, r.top, r.right, r.bottom});
  // Building a region merges overlapping rectangles, so each pixel is drawn once. With an XOR mix
  // a second pass would undo the first.
  pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
  const pixman_box32_t* e = pixman_region32_extents(&region);
  std::vector<RECTL> clipRects =
      ClipRects(pco, Intersect({e->x1, e->y1, e->x2, e->y2}, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy}));
  pixman_region32_t clip;
  std::vector<pixman_box32_t> clipBoxes;
  for (const RECTL& r : clipRects) clipBoxes.push_back({r.left, r.top, r.right, r.bottom});
  pixman_region32_init_rects(&clip, clipBoxes.data(), int(clipBoxes.size()));
  pixman_region32_intersect(&region, &region, &clip);
  pixman_region32_fini(&clip);
  int count = 0;
  // b points into the region's own storage, so the region is released only after DrawOn has
  // returned.
  const pixman_box32_t* b = pixman_region32_rectangles(&region, &count);
  const pixman_box32_t* extents = pixman_region32_extents(&region);
  const RECTL box{extents->x1, extents->y1, extents->x2, extents->y2};
  bool ok = true;
  const bool drawn = DrawOn(pso, count > 0 ? box : RECTL{0, 0, 0, 0}, [&](const View& view) {
    std::optional<Pattern> pattern;
    // Mixes that ignore the pen, such as inverting the target, work without a usable brush.
    if (RopUsesPattern(rop3)) {
      pattern = RealizeBrush(pbo, view, origin);
      if (!pattern) {
        // The callback's return cannot report a failure, so this flag carries it to the final
        // result.
        ok = false;
        return;
      }
    }
    // Both halves of the ROP4 are equal, so DrawRect needs no mask.
    for (int i = 0; i < count; ++i)
      DrawRect(view, {b[i].x1, b[i].y1, b[i].x2, b[i].y2}, nullptr, pattern ? &*pattern : nullptr, nullptr,
               ROP4(rop3 | (rop3 << 8)));
  });
  pixman_region32_fini(&region);
  return drawn && ok;
}

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                              FLONG flOptions) {
  if (pso == nullptr || PathOf(ppo) == nullptr) return FALSE;
  // Filling is limited to the surface here; the clip is applied later by FillRects.
  const auto spans =
      FillSpans(Flatten(ppo), (flOptions & FP_WINDINGMODE) != 0, {0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy});
  return FillRects(pso, spans, pco, pbo, pptlBrushOrg, mix) ? TRUE : FALSE;
}
