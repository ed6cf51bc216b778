#include "stroke_scratch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bitmap_surface.h"
#include "entries.h"

namespace qx71xpgd {

namespace {

constexpr ULONG kNotSolid = 0xFFFFFFFF;
constexpr ULONG kWhite = 0xFFFFFF;

// Pixels a stroke may reach beyond its path: a wide line's width through the transform, times
// the miter limit for mitred joins, plus the rounding of the path's bounds.
LONG StrokeMargin(XFORMOBJ* pxo, const LINEATTRS& attrs) {
  if ((attrs.fl & LA_GEOMETRIC) == 0) return 2;
  XFORML m{1, 0, 0, 1, 0, 0};
  if (pxo != nullptr) XFORMOBJ_iGetXform(pxo, &m);
  const double scale = std::fabs(m.eM11) + std::fabs(m.eM12) + std::fabs(m.eM21) + std::fabs(m.eM22);
  const double miter = attrs.iJoin == JOIN_MITER ? std::max<double>(attrs.eMiterLimit, 1) : 1;
  const double margin = std::fabs(double(attrs.elWidth.e)) * scale * miter + 2;
  return margin < 1e6 ? static_cast<LONG>(std::ceil(margin)) : 1000000;
}

// The page area the stroke may have inked: the path's bounds widened, within the caller's clip
// and the page.
RECTL StrokeBounds(const Pdev& pdev, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, const LINEATTRS& attrs) {
  RECTFX fx{};
  PATHOBJ_vGetBounds(ppo, &fx);
  const LONG margin = StrokeMargin(pxo, attrs);
  const auto floor16 = [](FIX v) { return static_cast<LONG>(std::floor(v / 16.0)); };
  RECTL r{floor16(fx.xLeft) - margin, floor16(fx.yTop) - margin, floor16(fx.xRight + 15) + margin,
          floor16(fx.yBottom + 15) + margin};
  const auto cut = [&r](const RECTL& by) {
    r = {std::max(r.left, by.left), std::max(r.top, by.top), std::min(r.right, by.right),
         std::min(r.bottom, by.bottom)};
  };
  cut({0, 0, pdev.SurfaceWidth, pdev.SurfaceHeight});
  if (pco != nullptr && pco->iDComplexity != DC_TRIVIAL) cut(pco->rclBounds);
  return r;
}

}  // namespace

BOOL StrokeThroughScratch(Pdev& pdev, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                          POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
  if (plineattrs == nullptr) return FALSE;
  HSURF hsurf = nullptr;
  SURFOBJ* scratch = CreateBitmapSurface(pdev, &hsurf, pdev.SurfaceWidth, pdev.SurfaceHeight, pdev.StrokeBitmap);
  if (scratch == nullptr) return FALSE;
  // Any colour but white is a black pen, drawn in black; white (and a pattern brush) a white one.
  const ULONG solid = pbo->iSolidColor;
  const bool black = solid != kNotSolid && solid != kWhite;
  std::memset(pdev.StrokeBitmap, black ? 0xFF : 0x00, pdev.BitmapBytes);
  if (black) pbo->iSolidColor = 0;
  BOOL result = EngStrokePath(scratch, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
  pbo->iSolidColor = solid;
  if (result) {
    RECTL bounds = StrokeBounds(pdev, ppo, pco, pxo, *plineattrs);
    if (bounds.left < bounds.right && bounds.top < bounds.bottom) {
      CLIPOBJ* clip = EngCreateClip();
      if (clip == nullptr) {
        result = FALSE;
      } else {
        clip->iDComplexity = DC_RECT;
        clip->iFComplexity = FC_RECT;
        clip->rclBounds = bounds;
        ULONG table[2] = {0, kWhite};
        XLATEOBJ xlate{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table};
        POINTL from{bounds.left, bounds.top};
        result = BitBlt(pso, scratch, nullptr, clip, &xlate, &bounds, &from, nullptr, nullptr, nullptr,
                        black ? 0x8888 : 0xEEEE);
        EngDeleteClip(clip);
      }
    }
  }
  DeleteBitmapSurface(scratch, hsurf);
  return result;
}

}  // namespace qx71xpgd
