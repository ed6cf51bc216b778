// PATHOBJ building, enumeration (one batch per run of same-kind segments, at most 256 points,
// Bezier batches in multiples of 3, the figure's start point first), bounds and flattening.
#include "path.h"

#include <algorithm>
#include <cmath>

namespace platform::gdi {

namespace {

constexpr std::size_t kBatch = 256;
// Limits a single run, not the whole path; 1 << 24 is 16777216 points.
constexpr std::size_t kMaximumPoints = std::size_t{1} << 24;

bool Append(PATHOBJ* ppo, const POINTFIX* points, ULONG count, bool bezier) {
  Path* path = PathOf(ppo);
  // Segments need a figure opened by PATHOBJ_bMoveTo. While open is set, figures is not empty, so
  // back() below is valid. Bezier points must come in whole curves of three.
  if (path == nullptr || points == nullptr || count == 0 || !path->open || (bezier && count % 3 != 0)) return false;
  Figure& figure = path->figures.back();
  // Successive calls of the same kind extend one run, so enumeration batches do not depend on how
  // the caller split its points.
  if (figure.runs.empty() || figure.runs.back().bezier != bezier) figure.runs.push_back({bezier, {}});
  auto& run = figure.runs.back().points;
  if (run.size() + count > kMaximumPoints) return false;
  run.insert(run.end(), points, points + count);
  // Six points add 6 to the count as lines but 2 as Bezier curves.
  ppo->cCurves += bezier ? count / 3 : count;
  if (bezier) ppo->fl |= PO_BEZIERS;
  // The low four bits of a 28.4 coordinate are its fraction: 0x18 is 1.5 pixels and clears the
  // flag. Only EngCreatePath sets it, so one fractional point clears it for good.
  for (ULONG i = 0; i < count; ++i)
    if ((points[i].x | points[i].y) & 15) ppo->fl &= ~PO_ALL_INTEGERS;
  return true;
}

// Appends the curve's points after its start, which the caller must already have in `out`.
void Bezier(std::vector<POINTFIX>& out, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
            double y3, int depth) {
  // Flat when both control points lie within a quarter pixel (4 units) of the chord.
  const double dx = x3 - x0, dy = y3 - y0;
  const double length = std::hypot(dx, dy);
  double d1, d2;
  // With the ends together there is no chord to measure from and the division below would fail, so
  // distances are taken from the start point.
  if (length < 1e-9) {
    d1 = std::hypot(x1 - x0, y1 - y0), d2 = std::hypot(x2 - x0, y2 - y0);
  } else {
    // The cross product over the chord length is the perpendicular distance. For a chord from
    // (0,0) to (100,0) and a control point (50,40) it is 4000 / 100 = 40, so the curve is split.
    d1 = std::fabs((x1 - x0) * dy - (y1 - y0) * dx) / length;
    d2 = std::fabs((x2 - x0) * dy - (y2 - y0) * dx) / length;
  }
  // The depth limit ends the recursion in every case, with at most 65536 points a curve.
  if (depth >= 16 || (d1 <= 4 && d2 <= 4)) {
    out.push_back({FIX(std::lround(x3)), FIX(std::lround(y3))});
    return;
  }
  // Repeated midpoints split the curve at its middle, (mx, my), into two curves that together
  // trace the same shape.
  const double ax = (x0 + x1) / 2, ay = (y0 + y1) / 2, bx = (x1 + x2) / 2, by = (y1 + y2) / 2, cx = (x2 + x3) / 2,
               cy = (y2 + y3) / 2;
  const double abx = (ax + bx) / 2, aby = (ay + by) / 2, bcx = (bx + cx) / 2, bcy = (by + cy) / 2;
  const double mx = (abx + bcx) / 2, my = (aby + bcy) / 2;
  // The first half must go first to keep the points in order. It emits the shared middle point,
  // which the second half therefore leaves out. Unrounded values are passed down, so rounding does
  // not build up.
  Bezier(out, x0, y0, ax, ay, abx, aby, mx, my, depth + 1);
  Bezier(out, mx, my, bcx, bcy, cx, cy, x3, y3, depth + 1);
}

}  // namespace

// The cast relies on obj being the first member of Path, and the registry check keeps it from
// being applied to other records. The lock covers the lookup only.
Path* PathOf(PATHOBJ* ppo) {
  if (ppo == nullptr) return nullptr;
  std::lock_guard guard(State().lock);
  return State().paths.count(ppo) != 0 ? reinterpret_cast<Path*>(ppo) : nullptr;
}

std::vector<Polygon> Flatten(PATHOBJ* ppo) {
  std::vector<Polygon> polygons;
  Path* path = PathOf(ppo);
  if (path == nullptr) return polygons;
  for (const Figure& figure : path->figures) {
    Polygon polygon;
    polygon.closed = figure.closed;
    // The start goes in first, so points.back() below is always the current position, even when
    // the figure begins with a curve.
    polygon.points.push_back(figure.start);
    for (const Run& run : figure.runs) {
      if (!run.bezier) {
        polygon.points.insert(polygon.points.end(), run.points.begin(), run.points.end());
        continue;
      }
      for (std::size_t i = 0; i + 2 < run.points.size(); i += 3) {
        // The points are copied by value because Bezier grows the vector that back() refers into.
        const POINTFIX p0 = polygon.points.back(), p1 = run.points[i], p2 = run.points[i + 1], p3 = run.points[i + 2];
        Bezier(polygon.points, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, 0);
      }
    }
    polygons.push_back(std::move(polygon));
  }
  return polygons;
}

// Builds a separate registered path and leaves the source as it was; the caller releases the
// result with EngDeletePath. An unknown path gives null, an empty one an empty path.
PATHOBJ* FlattenPath(PATHOBJ* ppo) {
  if (PathOf(ppo) == nullptr) return nullptr;
  PATHOBJ* flat = EngCreatePath();
  for (Polygon& polygon : Flatten(ppo)) {
    PATHOBJ_bMoveTo(flat, polygon.points.front());
    if (polygon.points.size() > 1)
      PATHOBJ_bPolyLineTo(flat, polygon.points.data() + 1, static_cast<ULONG>(polygon.points.size() - 1));
    if (polygon.closed) PATHOBJ_bCloseFigure(flat);
  }
  return flat;
}

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT PATHOBJ* EngCreatePath() {
  auto path = std::make_unique<Path>();
  path->obj.fl = PO_ALL_INTEGERS;
  return Adopt(&EngineState::paths, std::move(path));
}

SUITE_EXPORT void EngDeletePath(PATHOBJ* ppo) { Destroy<Path>(&EngineState::paths, ppo); }

SUITE_EXPORT BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx) {
  Path* path = PathOf(ppo);
  if (path == nullptr) return FALSE;
  // A figure without segments is dropped by the next move.
  if (path->open && path->figures.back().runs.empty()) path->figures.pop_back();
  // An earlier figure that has segments but was not closed stays in the path as an open one.
  path->figures.push_back({ptfx, {}, false});
  path->open = true;
  if ((ptfx.x | ptfx.y) & 15) ppo->fl &= ~PO_ALL_INTEGERS;
  return TRUE;
}

SUITE_EXPORT BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
  return Append(ppo, pptfx, cptfx, false) ? TRUE : FALSE;
}

SUITE_EXPORT BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx) {
  return Append(ppo, pptfx, cptfx, true) ? TRUE : FALSE;
}

SUITE_EXPORT BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo) {
  Path* path = PathOf(ppo);
  if (path == nullptr || !path->open) return FALSE;
  // A figure with only a start point is removed instead of closed, so a closed figure has at least
  // one run. Either way, more segments need a new PATHOBJ_bMoveTo.
  if (path->figures.back().runs.empty()) {
    path->figures.pop_back();
  } else {
    path->figures.back().closed = true;
  }
  path->open = false;
  return TRUE;
}

SUITE_EXPORT void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  Path* path = PathOf(ppo);
  if (path == nullptr) return;
  // PATHOBJ_bEnum reads the first run of a figure without checking that there is one, so a
  // trailing bare move is removed here. After that the path takes no segments until the next move.
  if (path->open && !path->figures.empty() && path->figures.back().runs.empty()) {
    path->figures.pop_back();
    path->open = false;
  }
  path->figure = path->run = path->point = 0;
}

// Returns TRUE while more batches follow, so the last batch arrives together with FALSE and
// callers must use the data before testing the result. The points lie in the path's own buffer,
// which the next call overwrites.
SUITE_EXPORT BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  Path* path = PathOf(ppo);
  if (ppd == nullptr) return FALSE;
  ppd->flags = 0;
  ppd->count = 0;
  ppd->pptfx = nullptr;
  if (path == nullptr || path->figure >= path->figures.size()) return FALSE;
  const Figure& figure = path->figures[path->figure];
  const Run& run = figure.runs[path->run];
  path->batch.clear();
  FLONG flags = run.bezier ? PD_BEZIERS : 0;
  if (path->run == 0 && path->point == 0) {
    flags |= PD_BEGINSUBPATH;
    path->batch.push_back(figure.start);
  }
  std::size_t room = kBatch - path->batch.size();
  // Keeps curves whole. A figure of 600 Bezier points comes as the start plus 255, then 255, then
  // 90.
  if (run.bezier) room -= room % 3;
  const std::size_t n = std::min(room, run.points.size() - path->point);
  path->batch.insert(path->batch.end(), run.points.begin() + std::ptrdiff_t(path->point),
                     run.points.begin() + std::ptrdiff_t(path->point + n));
  path->point += n;
  // The position moves to the next run only once this one is used up, and to the next figure after
  // its last run. The end and close flags therefore appear only on a figure's final batch.
  if (path->point == run.points.size()) {
    path->point = 0;
    if (++path->run == figure.runs.size()) {
      flags |= PD_ENDSUBPATH | (figure.closed ? PD_CLOSEFIGURE : 0);
      path->run = 0;
      ++path->figure;
    }
  }
  ppd->flags = flags;
  ppd->count = static_cast<ULONG>(path->batch.size());
  ppd->pptfx = path->batch.data();
  return path->figure < path->figures.size() ? TRUE : FALSE;
}

SUITE_EXPORT void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
  Path* path = PathOf(ppo);
  if (prectfx == nullptr) return;
  *prectfx = {0, 0, 0, 0};
  if (path == nullptr || path->figures.empty()) return;
  // Seeded from a real point, since starting from zeros would pull the origin into the box.
  RECTFX b{path->figures[0].start.x, path->figures[0].start.y, path->figures[0].start.x, path->figures[0].start.y};
  auto add = [&](POINTFIX p) {
    b.xLeft = std::min(b.xLeft, p.x), b.yTop = std::min(b.yTop, p.y);
    b.xRight = std::max(b.xRight, p.x), b.yBottom = std::max(b.yBottom, p.y);
  };
  for (const Figure& figure : path->figures) {
    add(figure.start);
    // Bezier control points count as well, so the box may be larger than the curve itself.
    for (const Run& run : figure.runs)
      for (POINTFIX p : run.points) add(p);
  }
  *prectfx = b;
}
