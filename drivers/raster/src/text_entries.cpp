// DrvTextOut: the opaque and extra rectangles through the driver's blit, then the glyphs of a
// font drawn from glyph bits, clip rectangle by clip rectangle.
#include "text_entries.h"

#include <span>

#include "blit_helpers.h"
#include "brushes.h"
#include "clip_batches.h"
#include "drawing_surface.h"
#include "entries.h"
#include "platformgdi/ddi_text.h"
#include "text_stretch_blt.h"

namespace qx71xpgd {

namespace {

constexpr ULONG kWhite = 0xFFFFFF;

// The glyph's bitmap: the font's for its handle, else the position's own definition.
bool GlyphBits(FONTOBJ* pfo, const GLYPHPOS& pos, GLYPHBITS*& bits) {
  bits = nullptr;
  if (pfo != nullptr) {
    HGLYPH hg = pos.hg;
    PVOID data = nullptr;
    if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) != 1 || data == nullptr) return false;
    bits = static_cast<GLYPHDATA*>(data)->gdf.pgb;
  } else if (pos.pgdf != nullptr) {
    bits = pos.pgdf->pgb;
  }
  return bits != nullptr;
}

// One glyph at `at` (its bitmap's top left) cut to `clip`: vertically and on the right here, on
// the left by a clip object, so the glyph's bits stay aligned.
bool DrawGlyph(SURFOBJ* pso, Pdev& pdev, const GLYPHBITS& glyph, POINTL at, const RECTL& clip, ULONG flags, ULONG rop) {
  const SIZEL size = glyph.sizlBitmap;
  if (size.cx <= 0 || size.cy <= 0) return true;
  if (size.cx == 1 && size.cy == 1 && (glyph.aj[0] & 0x80) == 0) return true;  // a space
  RECTL box{at.x, at.y, at.x + size.cx, at.y + size.cy};
  RECTL cut = box;
  if (!IntersectRectl(cut, clip)) return true;
  RECTL destination{box.left, cut.top, cut.right, cut.bottom};
  RECTL source{0, cut.top - box.top, cut.right - box.left, cut.bottom - box.top};
  const LONG rowBytes = (size.cx + 7) / 8;
  SURFOBJ surface{};
  surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
  surface.sizlBitmap = size;
  surface.cjBits = ULONG(rowBytes * size.cy);
  surface.pvBits = surface.pvScan0 = const_cast<BYTE*>(glyph.aj);
  surface.lDelta = rowBytes;
  surface.iBitmapFormat = BMF_1BPP;
  surface.iType = STYPE_BITMAP;
  surface.fjBitmap = BMF_TOPDOWN;
  CLIPOBJ* pco = EngCreateClip();
  if (pco == nullptr) return true;
  pco->iDComplexity = DC_RECT;
  pco->rclBounds = clip;
  const BOOL drawn =
      TextStretchBlt(pso, &surface, pco, nullptr, &destination, &source, pdev.TextColours, nullptr, rop << 16, flags);
  EngDeleteClip(pco);
  return drawn != FALSE;
}

}  // namespace

bool DrawGlyphs(Pdev& pdev, SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, const RECTL& clip, ULONG flags, ULONG rop) {
  const bool batches = pstro->pgp == nullptr;
  if (batches) STROBJ_vEnumStart(pstro);
  bool more = true, first = true;
  POINTL pen{0, 0}, advance{0, 0};
  while (more) {
    std::span<GLYPHPOS> positions;
    if (batches) {
      ULONG count = 0;
      GLYPHPOS* pgp = nullptr;
      const BOOL answer = STROBJ_bEnum(pstro, &count, &pgp);
      if (answer == BOOL(DDI_ERROR)) return false;
      more = answer != FALSE;
      if (pgp != nullptr) positions = {pgp, count};
    } else {
      positions = {pstro->pgp, pstro->cGlyphs};
      more = false;
    }
    for (const GLYPHPOS& pos : positions) {
      if ((pdev.Status & kAborted) != 0) return true;
      if (first) pen = pos.ptl, first = false;
      GLYPHBITS* glyph = nullptr;
      if (!GlyphBits(pfo, pos, glyph)) return false;
      if (pstro->ulCharInc == 0) {
        // The engine places every glyph itself (with default placement too: a glyph's bitmap
        // is no measure of its advance in a proportional font).
        pen = pos.ptl;
      } else {
        const LONG step = LONG(pstro->ulCharInc);
        const LONG sign = (pstro->flAccel & SO_REVERSED) != 0 ? -1 : 1;
        advance = {(pstro->flAccel & SO_HORIZONTAL) != 0 ? sign * step : 0,
                   (pstro->flAccel & SO_VERTICAL) != 0 ? sign * step : 0};
      }
      const POINTL at{pen.x + glyph->ptlOrigin.x, pen.y + glyph->ptlOrigin.y};
      pen.x += advance.x;
      pen.y += advance.y;
      if (!DrawGlyph(pso, pdev, *glyph, at, clip, flags, rop)) return false;
    }
  }
  return true;
}

BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
             BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  const ROP4 rop4 = MixToRop4(mix);
  Pdev* pdev = DrawingPdev(pso);
  if (pdev == nullptr || pstro == nullptr) return FALSE;
  if (pfo != nullptr && (pfo->flFontType & FO_TYPE_DEVICE) != 0) return FALSE;
  // Only glyph bits are drawn: another font's rectangles are, its glyphs not.
  const bool raster = pfo == nullptr || (pfo->flFontType & FO_TYPE_RASTER) != 0;
  if (!raster) FONTOBJ_pifi(pfo);
  if (prclOpaque != nullptr &&
      !BitBlt(pso, nullptr, nullptr, pco, nullptr, prclOpaque, nullptr, nullptr, pboOpaque, pptlOrg, 0xF0F0))
    return FALSE;
  for (RECTL* r = prclExtra; r != nullptr && (r->left | r->top | r->right | r->bottom) != 0; ++r) {
    if (!BitBlt(pso, nullptr, nullptr, pco, nullptr, r, nullptr, nullptr, pboFore, pptlOrg, rop4)) return FALSE;
  }
  if (!raster) return FALSE;

  // The glyphs' palette: the text colour on the colour opposite to it, never drawn (text mode).
  const RealizedBrush* realized = nullptr;
  ULONG foreground = 0;
  GetBrushColor(*pdev, pboFore, foreground, realized, rop4);
  pdev->TextColours[0] = foreground == kWhite ? 0x000000 : kWhite;
  pdev->TextColours[1] = foreground;
  const ULONG flags = kStretchTextMode;
  const bool drawn = ForEachClipRect(*pdev, pco, pstro->rclBkGround, [&](const RECTL& clip) {
    return DrawGlyphs(*pdev, pso, pstro, pfo, clip, flags, ROP3_SRCCOPY);
  });
  return drawn ? TRUE : FALSE;
}

}  // namespace qx71xpgd
