// The blit entries: one-bit sources and brushes drawn by the row engine clip rectangle by clip
// rectangle, deeper sources by the stretch path, masked blits by the engine.
#include <algorithm>

#include "blit_helpers.h"
#include "brushes.h"
#include "clip_batches.h"
#include "drawing_surface.h"
#include "entries.h"
#include "geometry.h"
#include "gray_bitblt.h"
#include "pdev_halftone.h"
#include "platform/error.h"
#include "text_stretch_blt.h"

namespace qx71xpgd {

namespace {

constexpr ULONG kWhite = 0xFFFFFF;

BlitBitmap SourceOf(const SURFOBJ& so, ULONG bpp) {
  // The first row is always the top row: pvBits for a top-down bitmap, pvScan0 for a bottom-up one.
  void* bits = (so.fjBitmap & BMF_TOPDOWN) != 0 && so.lDelta >= 0 ? so.pvBits : so.pvScan0;
  // A source of no known depth is read as one bit, never beyond its rows.
  const LONG rowPixels = (so.lDelta < 0 ? -so.lDelta : so.lDelta) * 8;
  const LONG width = bpp == 1 ? so.sizlBitmap.cx : std::min(so.sizlBitmap.cx, rowPixels);
  return {0, width, so.sizlBitmap.cy, so.lDelta, 1, USHORT(bpp == 0 ? 1 : bpp), bits};
}

}  // namespace

BOOL BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
            POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  Pdev* pdev = DrawingPdev(psoTrg);
  if (pdev == nullptr || prclTrg == nullptr) return FALSE;
  const ULONG rop3 = rop4 & 0xFF;
  // A masked blit (two different halves) is the engine's, at the page's cell.
  if (rop3 != ((rop4 >> 8) & 0xFF)) {
    CellView cell(*pdev, psoTrg);
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  }
  const POINTL from = pptlSrc != nullptr ? *pptlSrc : POINTL{0, 0};

  BlitSource source{};
  const BlitSource* sourcePtr = nullptr;
  if (psoSrc != nullptr) {
    const ULONG bpp = BitmapFormatToBpp(psoSrc->iBitmapFormat);
    if (bpp > 1) {
      SIZEL size{prclTrg->right - prclTrg->left, prclTrg->bottom - prclTrg->top};
      if (GraphicEnhanced(*pdev) && rop4 != 0xCCCC) size = psoSrc->sizlBitmap;
      RECTL sourceRect{from.x, from.y, from.x + size.cx, from.y + size.cy};
      return TextStretchBlt(psoTrg, psoSrc, pco, pxlo, prclTrg, &sourceRect, nullptr, pbo, rop3 << 16,
                            kStretchNoPalette);
    }
    source = SourceOf(*psoSrc, bpp);
    sourcePtr = &source;
  }
  const BlitTarget target{
      0, psoTrg->sizlBitmap.cx, psoTrg->sizlBitmap.cy, psoTrg->lDelta < 0 ? -psoTrg->lDelta : psoTrg->lDelta, 1,
      1, psoTrg->pvBits};

  BlitColours colours{0, 0, kWhite, 0, kWhite, 0};
  BlitBrush brush{};
  const BlitBrush* brushPtr = nullptr;
  if (pbo != nullptr) {
    ULONG colour = 0;
    const RealizedBrush* realized = nullptr;
    // A brush the driver cannot realize draws nothing, and that is no failure.
    if (GetBrushColor(*pdev, pbo, colour, realized, rop4) < 1) return TRUE;
    brush.Colour = colour;
    colours.Background = colour;
    if (realized == nullptr) {
      brush.Kind = kBrushSolid;
    } else if (realized->HatchStyle <= kBuiltInHatches) {
      // A hatch (style 6, past the built-in ones, paints the brush's own colour).
      brush.Kind = kBrushHatch;
      brush.HatchIndex = static_cast<SHORT>(realized->HatchStyle);
      colours.Foreground = realized->SecondColour;
      colours.Background = realized->FirstColour;
    } else {
      // The PDEV's screen stays as built for the document: it already is this definition's.
      brush.Kind = kBrushPattern;
      brush.Realized = realized;
      colours.Foreground = realized->FirstColour;
      colours.Background = realized->SecondColour;
    }
    brushPtr = &brush;
  }
  // A one-bit source with a two-entry table draws its bits in those colours, whatever the brush.
  if (sourcePtr != nullptr && pxlo != nullptr && pxlo->pulXlate != nullptr && pxlo->cEntries == 2) {
    colours.Foreground = pxlo->pulXlate[1];
    colours.Background = pxlo->pulXlate[0];
  }
  colours.Foreground2 = colours.Foreground;
  colours.Background2 = colours.Background;

  const HalftoneTable& table = PdevHalftone(*pdev);
  const RECTL whole = *prclTrg;
  ForEachClipRect(*pdev, pco, whole, [&](const RECTL& clip) {
    RECTL r = clip;
    if (IntersectRectl(r, whole)) {
      GrayBitBlt(pdev->Page, target, r.left, r.top, from.x + (r.left - whole.left), from.y + (r.top - whole.top),
                 r.right - r.left, r.bottom - r.top, sourcePtr, rop3 << 16, brushPtr, colours, table);
    }
    return true;
  });
  return TRUE;
}

BOOL CopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  if (psoDest == nullptr || psoSrc == nullptr) return FALSE;
  Pdev* pdev = CheckedPdev(reinterpret_cast<DHPDEV>(psoDest->dhsurf));
  if (pdev == nullptr && psoSrc->iType != STYPE_BITMAP) pdev = CheckedPdev(reinterpret_cast<DHPDEV>(psoSrc->dhsurf));
  if (pdev == nullptr) return FALSE;
  if (GraphicEnhanced(*pdev)) {
    if (psoSrc->iType != STYPE_BITMAP) return EngEraseSurface(psoDest, prclDest, 0xFFFFFFFF);
    if (psoDest->iType != STYPE_DEVICE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  if (DrawingPdev(psoDest) == nullptr) return FALSE;
  return BitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (DrawingPdev(pso) == nullptr) return FALSE;
  RECTL rect{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  if (pco != nullptr) {
    if (pco->iDComplexity == DC_TRIVIAL && pco->iFComplexity == FC_RECT) pco->iDComplexity = DC_RECT;
    if (pco->iDComplexity != DC_TRIVIAL) rect = pco->rclBounds;
  }
  return BitBlt(pso, nullptr, nullptr, pco, nullptr, &rect, pptlBrushOrg, nullptr, pbo, pptlBrushOrg, MixToRop4(mix));
}

}  // namespace qx71xpgd
