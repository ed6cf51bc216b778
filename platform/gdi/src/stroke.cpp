// EngStrokePath: cosmetic lines (one pixel, last pixel off, styled in the device's style steps)
// and geometric lines widened in world space by FreeType's stroker (dashes split first).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H
#include FT_OUTLINE_H

#include <cmath>

#include "path.h"

namespace platform::gdi {

namespace {

// FIX has 4 fraction bits. Adding half a pixel and shifting rounds to the nearest pixel with
// halves going up: 7 gives 0, 8 gives 1, -8 gives 0 and -9 gives -1.
LONG PixelOf(FIX v) { return LONG((std::int64_t(v) + 8) >> 4); }

// Cosmetic style: position in 1/den style units; a pixel is drawn while the position lies in a dash.
struct CosmeticStyle {
  std::vector<LONG> pattern;  // in 1/den units; dash first
  std::int64_t total = 0, position = 0;
  bool alternate = false;
  bool Drawn() const {
    if (alternate) return (position & 1) == 0;
    // Covers the unstyled line and a pattern of zeros alone, and keeps the modulo below from
    // dividing by zero.
    if (total == 0) return true;
    // With the pattern {6, 3}, position 16 leaves 7; that is past the 6 of the dash and 1 into
    // entry 1, a gap, so the pixel is off.
    std::int64_t p = position % total;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (p < pattern[i]) return (i & 1) == 0;
      p -= pattern[i];
    }
    return true;
  }
};

// Walks one pixel per step along the longer axis and computes the other coordinate from the step
// number, so no rounding error builds up and a walk may start in the middle of the line. The
// caller's style object is advanced along the way.
void CosmeticLine(std::vector<RECTL>& pixels, POINTFIX a, POINTFIX b, CosmeticStyle& style, const StyleSteps& steps,
                  const RECTL& limit) {
  const LONG x0 = PixelOf(a.x), y0 = PixelOf(a.y), x1 = PixelOf(b.x), y1 = PixelOf(b.y);
  const std::int64_t dx = std::int64_t(x1) - x0, dy = std::int64_t(y1) - y0;
  // A line whose ends share a pixel has n = 0; the loop then does not run, and den is never 0
  // inside it.
  const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // Device styles advance by a different amount per pixel on x-major and y-major lines; the
  // alternate style counts plain pixels.
  const LONG step = style.alternate ? 1 : xMajor ? steps.x : steps.y;
  // Only the steps whose major coordinate lies inside the limit are walked, however long the line.
  const std::int64_t start = xMajor ? x0 : y0, low = xMajor ? limit.left : limit.top,
                     high = xMajor ? limit.right : limit.bottom;
  const bool forward = (xMajor ? dx : dy) > 0;
  // Solves low <= start + i < high for i, or the same with start - i when walking backwards.
  // Backwards from 10 with the limit [0, 8), first is 3 (pixel 7) and last is 11, one past pixel
  // 0.
  std::int64_t first = forward ? low - start : start - high + 1, last = forward ? high - start : start - low + 1;
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, n);
  // The skipped steps still use up style, so the dashes at the edge of the limit fall where a full
  // walk would have put them.
  if (first > 0) style.position += step * first;
  for (std::int64_t i = first; i < last; ++i) {  // the last pixel stays off
    // The minor coordinate rounded half up: floor((2 d i + n) / 2n).
    const std::int64_t num = 2 * (xMajor ? dy : dx) * i + n, den = 2 * n;
    // Division truncates towards zero, so negative values are floored by hand. With d = -3, n = 4
    // and i = 1, num is -2 and den is 8, giving -1, the rounded value of -0.75.
    const std::int64_t minor = num >= 0 ? num / den : -((-num + den - 1) / den);
    const LONG px = LONG(xMajor ? x0 + (dx > 0 ? i : -i) : x0 + minor);
    const LONG py = LONG(xMajor ? y0 + minor : y0 + (dy > 0 ? i : -i));
    // The range of i already keeps the major coordinate inside; the test is needed for the minor
    // one.
    if (style.Drawn() && px >= limit.left && px < limit.right && py >= limit.top && py < limit.bottom)
      pixels.push_back({px, py, px + 1, py + 1});
    style.position += step;
  }
}

// Points are row vectors: x is scaled by m11 and m12, y by m21 and m22, and the offset is added
// last.
struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  bool Invert(Affine& out) const {
    const double det = m11 * m22 - m12 * m21;
    // A matrix that flattens the plane to a line or a point has no inverse; out is left untouched
    // then.
    if (std::fabs(det) < 1e-12) return false;
    out = {m22 / det, -m12 / det, -m21 / det, m11 / det, 0, 0};
    // The offset is undone in terms of the inverted matrix, so this must follow the assignment
    // above. For scale 2 and dx 10 the inverse has m11 0.5 and dx -5, and 3 maps to 16 and back to
    // 3.
    out.dx = -(dx * out.m11 + dy * out.m21);
    out.dy = -(dx * out.m12 + dy * out.m22);
    return true;
  }
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = x * m11 + y * m21 + dx;
    oy = x * m12 + y * m22 + dy;
  }
};

// Splits a world-space polyline into dashes: lengths alternate dash, gap from `offset` on.
std::vector<std::vector<std::pair<double, double>>> Dashes(const std::vector<std::pair<double, double>>& line,
                                                           const std::vector<double>& pattern, double offset) {
  std::vector<std::vector<std::pair<double, double>>> out;
  double total = 0;
  for (double v : pattern) total += v;
  // A pattern without length would never use up any of the line and would loop forever below, so
  // the line is returned undivided.
  if (pattern.empty() || total <= 0) return {line};
  // A negative offset counts as 0, and whole repeats are dropped. The loop that follows then finds
  // the entry in which the line begins.
  double position = std::fmod(std::max(0.0, offset), total);
  std::size_t index = 0;
  while (position >= pattern[index]) position -= pattern[index], index = (index + 1) % pattern.size();
  double left = pattern[index] - position;
  std::vector<std::pair<double, double>> current;
  // Even entries are dashes. The line must hold at least one point.
  if ((index & 1) == 0) current.push_back(line.front());
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    auto [ax, ay] = line[i];
    const auto [bx, by] = line[i + 1];
    double length = std::hypot(bx - ax, by - ay);
    // Cuts the segment wherever a pattern entry runs out. A segment of length 10 with the pattern
    // {4, 2} is cut at 4 and at 6; the second dash ends exactly at the end, and its cut is left to
    // the next segment.
    while (length > left) {
      // The fraction refers to what remains of the segment, because both its start point and
      // length were moved on by the previous cut.
      const double t = left / length;
      ax += (bx - ax) * t, ay += (by - ay) * t;
      length -= left;
      if ((index & 1) == 0) {
        current.push_back({ax, ay});
        out.push_back(std::move(current));
        current.clear();
      } else {
        // The end of a gap is the first point of the dash after it.
        current.push_back({ax, ay});
      }
      index = (index + 1) % pattern.size();
      left = pattern[index];
      // Bounds time and memory for tiny patterns on long lines; the rest of the line is dropped.
      if (out.size() > 100000) return out;
    }
    left -= length;
    // A dash that continues round a corner keeps the corner as a point, so the stroker can join it
    // there.
    if ((index & 1) == 0) current.push_back({bx, by});
  }
  if ((index & 1) == 0 && current.size() > 1) out.push_back(std::move(current));
  return out;
}

// Receives the outline callbacks and turns 26.6 world units into device FIX points: with an
// identity transform 64 becomes 16, one pixel. The last point is kept in untransformed units,
// since curves start from it.
struct Collector {
  std::vector<Polygon>* polygons;
  const Affine* toDevice;
  FT_Vector last;
  void Add(const FT_Vector* v) {
    double x, y;
    toDevice->Apply(v->x / 64.0, v->y / 64.0, x, y);
    polygons->back().points.push_back({FIX(std::lround(x * 16)), FIX(std::lround(y * 16))});
    last = *v;
  }
};

// Opens the polygon that Add appends to, so it has to come before the other callbacks of a
// contour. Returning 0 tells FreeType to go on.
int MoveTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  c->polygons->push_back({{}, true});
  c->Add(to);
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  static_cast<Collector*>(user)->Add(to);
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  // A copy is needed, because Add overwrites last with each chord's end.
  const FT_Vector from = c->last;
  // The curve becomes 8 chords. At i = 8 the weights are 0, 0 and 1, so it ends on its end point.
  for (int i = 1; i <= 8; ++i) {
    const double t = i / 8.0, u = 1 - t;
    FT_Vector p{FT_Pos(u * u * from.x + 2 * u * t * control->x + t * t * to->x),
                FT_Pos(u * u * from.y + 2 * u * t * control->y + t * t * to->y)};
    c->Add(&p);
  }
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* c = static_cast<Collector*>(user);
  const FT_Vector from = c->last;
  // Eight chords again; halfway, at i = 4, the weights are 1/8, 3/8, 3/8 and 1/8.
  for (int i = 1; i <= 8; ++i) {
    const double t = i / 8.0, u = 1 - t;
    FT_Vector p{FT_Pos(u * u * u * from.x + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x),
                FT_Pos(u * u * u * from.y + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y)};
    c->Add(&p);
  }
  return 0;
}

FT_Library Library() {
  // Initialised once, on first use. A failure is remembered as null, and Geometric then returns
  // false on each call.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

}  // namespace

// Takes the device points back to world space, strokes them there and maps the outline forward
// again. An uneven scale therefore widens the line unevenly too, as a world-space pen requires.
// The polygons are appended to out.
bool Geometric(std::vector<Polygon>& out, const std::vector<Polygon>& polygons, XFORMOBJ* pxo, const LINEATTRS& attrs) {
  Affine toDevice;
  // Without a known transform both matrices stay the identity, and world units are pixels.
  if (Xform* xform = XformOf(pxo)) {
    const XFORML& m = xform->m;
    toDevice = {m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy};
  }
  Affine toWorld;
  if (!toDevice.Invert(toWorld) || Library() == nullptr) return false;
  const double width = attrs.elWidth.e;
  // Written as a negated comparison so that NaN is rejected as well.
  if (!(width > 0) || width > 1e6) return false;
  std::vector<double> pattern;
  if ((attrs.fl & LA_STYLED) != 0 && attrs.pstyle != nullptr && attrs.cstyle > 0 && attrs.cstyle < 1024) {
    for (ULONG i = 0; i < attrs.cstyle; ++i) pattern.push_back(std::max(0.0f, attrs.pstyle[i].e));
    // A zero-length dash in front moves the first given entry to an odd index, which makes it a
    // gap.
    if ((attrs.fl & LA_STARTGAP) != 0) pattern.insert(pattern.begin(), 0.0);
  }
  FT_Stroker stroker = nullptr;
  if (FT_Stroker_New(Library(), &stroker) != 0) return false;
  const FT_Stroker_LineCap cap = attrs.iEndCap == ENDCAP_SQUARE ? FT_STROKER_LINECAP_SQUARE
                                 : attrs.iEndCap == ENDCAP_BUTT ? FT_STROKER_LINECAP_BUTT
                                                                : FT_STROKER_LINECAP_ROUND;
  const FT_Stroker_LineJoin join = attrs.iJoin == JOIN_BEVEL   ? FT_STROKER_LINEJOIN_BEVEL
                                   : attrs.iJoin == JOIN_MITER ? FT_STROKER_LINEJOIN_MITER_FIXED
                                                               : FT_STROKER_LINEJOIN_ROUND;
  // The stroker wants a radius in 26.6 units: width / 2 * 64 is width * 32, so a width of 2 gives
  // 64. The miter limit is 16.16 and not less than 1.
  FT_Stroker_Set(stroker, FT_Fixed(width * 32), cap, join, FT_Fixed(std::max(1.0f, attrs.eMiterLimit) * 65536));
  auto toFt = [](double v) { return FT_Pos(std::lround(v * 64)); };
  for (const Polygon& polygon : polygons) {
    std::vector<std::pair<double, double>> line;
    for (POINTFIX p : polygon.points) {
      double x, y;
      toWorld.Apply(p.x / 16.0, p.y / 16.0, x, y);
      line.push_back({x, y});
    }
    // Dashes works on open lines, so the closing edge is added as a real segment. An undashed
    // figure is closed by the stroker instead, with a join and no caps.
    if (polygon.closed && !pattern.empty()) line.push_back(line.front());
    const bool closed = polygon.closed && pattern.empty();
    const auto pieces = pattern.empty() ? std::vector<std::vector<std::pair<double, double>>>{line}
                                        : Dashes(line, pattern, attrs.elStyleState.e);
    for (const auto& piece : pieces) {
      // A dash cut down to one point has no direction to stroke along.
      if (piece.size() < 2) continue;
      FT_Vector start{toFt(piece[0].first), toFt(piece[0].second)};
      FT_Stroker_BeginSubPath(stroker, &start, closed ? 0 : 1);
      for (std::size_t i = 1; i < piece.size(); ++i) {
        FT_Vector to{toFt(piece[i].first), toFt(piece[i].second)};
        FT_Stroker_LineTo(stroker, &to);
      }
      FT_Stroker_EndSubPath(stroker);
    }
  }
  FT_UInt points = 0, contours = 0;
  FT_Stroker_GetCounts(stroker, &points, &contours);
  FT_Outline outline{};
  bool ok = FT_Outline_New(Library(), points, FT_Int(contours), &outline) == 0;
  if (ok) {
    // FT_Outline_New sets both counts to the full capacity, while the export appends after the
    // counts it finds; without the reset it would write past the arrays.
    outline.n_points = 0;
    outline.n_contours = 0;
    FT_Stroker_Export(stroker, &outline);
    Collector collector{&out, &toDevice, {0, 0}};
    FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    ok = FT_Outline_Decompose(&outline, &funcs, &collector) == 0;
    FT_Outline_Done(Library(), &outline);
  }
  // Reached whether or not the outline worked, so the stroker is released on both paths.
  FT_Stroker_Done(stroker);
  return ok;
}

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  if (pso == nullptr || plineattrs == nullptr || PathOf(ppo) == nullptr) return FALSE;
  const RECTL limit{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  const auto polygons = Flatten(ppo);
  std::vector<RECTL> pixels;
  if ((plineattrs->fl & LA_GEOMETRIC) != 0) {
    std::vector<Polygon> outline;
    if (!Geometric(outline, polygons, pxo, *plineattrs)) return FALSE;
    pixels = FillSpans(outline, true, limit);
  } else {
    const Device* device = FindDevice(pso->hdev);
    const StyleSteps steps = device ? device->steps : StyleSteps{};
    CosmeticStyle style;
    style.alternate = (plineattrs->fl & LA_ALTERNATE) != 0;
    if (!style.alternate && plineattrs->pstyle != nullptr && plineattrs->cstyle > 0 && plineattrs->cstyle < 1024) {
      if ((plineattrs->fl & LA_STARTGAP) != 0) style.pattern.push_back(0);
      for (ULONG i = 0; i < plineattrs->cstyle; ++i) {
        // Lengths are kept in 1/den units so that the per-pixel step can be a whole number: 3
        // units with den 4 become 12.
        const LONG units = std::max<LONG>(0, std::min<LONG>(plineattrs->pstyle[i].l, 0xFFFF)) * steps.den;
        style.pattern.push_back(units);
        style.total += units;
      }
      // The high word holds whole style units and the low word 1/den parts: 0x00020001 with den 3
      // starts at 2 * 3 + 1 = 7.
      const ULONG state = ULONG(plineattrs->elStyleState.l);
      style.position = std::int64_t(state >> 16) * steps.den + (state & 0xFFFF);
    }
    for (const Polygon& polygon : polygons) {
      // Each segment leaves out its last pixel, which the next one draws as its first, so a shared
      // corner is not painted twice under a mix that depends on the target.
      for (std::size_t i = 0; i + 1 < polygon.points.size(); ++i)
        CosmeticLine(pixels, polygon.points[i], polygon.points[i + 1], style, steps, limit);
      if (polygon.closed && polygon.points.size() > 1)
        CosmeticLine(pixels, polygon.points.back(), polygon.points.front(), style, steps, limit);
    }
  }
  return FillRects(pso, pixels, pco, pbo, pptlBrushOrg, mix) ? TRUE : FALSE;
}

// Returns the simplest class that describes the matrix. The tests run from general to simple, so a
// rotation that also moves is GX_GENERAL. The caller may pass null for pxform to get the class
// alone.
SUITE_EXPORT ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  Xform* xform = XformOf(pxo);
  if (xform == nullptr) return 0xFFFFFFFF;
  const XFORML& m = xform->m;
  if (pxform != nullptr) *pxform = m;
  if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
  if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
  return m.eDx != 0 || m.eDy != 0 ? GX_OFFSET : GX_IDENTITY;
}

SUITE_EXPORT BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  Xform* xform = XformOf(pxo);
  if (xform == nullptr || pvIn == nullptr || pvOut == nullptr || iMode != XF_LTOL) return FALSE;
  const XFORML& m = xform->m;
  auto* in = static_cast<POINTL*>(pvIn);
  auto* out = static_cast<POINTL*>(pvOut);
  for (ULONG i = 0; i < cPoints; ++i) {
    // Both coordinates are read before the result is written, so input and output may be the same
    // array.
    const double x = in[i].x, y = in[i].y;
    out[i] = {LONG(std::lround(x * m.eM11 + y * m.eM21 + m.eDx)), LONG(std::lround(x * m.eM12 + y * m.eM22 + m.eDy))};
  }
  return TRUE;
}

namespace platform::gdi {

// Adopt takes over the object; the pointer is given back through DeleteXform and not with delete.
XFORMOBJ* CreateXform(const XFORML& m) {
  auto xform = std::make_unique<Xform>();
  xform->m = m;
  return Adopt(&EngineState::xforms, std::move(xform));
}

void DeleteXform(XFORMOBJ* pxo) { Destroy<Xform>(&EngineState::xforms, pxo); }

}  // namespace platform::gdi
