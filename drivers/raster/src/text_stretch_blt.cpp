// The stretch entries: DrvStretchBlt and the stretch path of deep blits and glyphs, both drawn by
// the stretch engine clip rectangle by clip rectangle; sources without bits and mirrored
// destinations by the engine.
#include "text_stretch_blt.h"

#include <algorithm>
#include <memory>
#include <new>

#include "blit_helpers.h"
#include "clip_batches.h"
#include "drawing_surface.h"
#include "entries.h"
#include "pdev_halftone.h"
#include "platform/error.h"
#include "stretch.h"

namespace qx71xpgd {

namespace {

constexpr ULONG kSourceCopy = 0xCC0020;

// What a stretch call brings besides its surfaces.
struct StretchRequest {
  const ULONG* palette2 = nullptr;  // the two colours of a source without a colour table
  bool needsPalette = false;        // a source of 8 bits or fewer without any table fails
  const BlitBrush* brush = nullptr;
  BlitColours colours{};
  ULONG rop = kSourceCopy;
};

BOOL EngineStretch(Pdev& pdev, SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
  CellView cell(pdev, psoDest);
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

// The source's header: its bytes per row in the width field, its compression by format.
StretchHeader HeaderOf(const SURFOBJ& src, ULONG bpp, const XLATEOBJ* pxlo) {
  const ULONG format = src.iBitmapFormat;
  const DWORD compression = format == BMF_4RLE ? BI_RLE4 : format == BMF_8RLE ? BI_RLE8 : BI_RGB;
  const bool hasTable = pxlo != nullptr && pxlo->pulXlate != nullptr;
  return {40,
          src.lDelta < 0 ? -src.lDelta : src.lDelta,
          src.sizlBitmap.cy,
          1,
          WORD(bpp),
          compression,
          compression == BI_RGB ? 0 : src.cjBits,
          96,
          96,
          hasTable ? pxlo->cEntries : 0,
          0};
}

// Steps shared by both entries once the PDEV is known: the header, the rectangles, the palette,
// then the stretch for every clip rectangle.
BOOL DrawStretch(Pdev& pdev, SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                 const RECTL& src, const StretchRequest& request) {
  const ULONG bpp = BitmapFormatToBpp(psoSrc->iBitmapFormat);
  StretchHeader header = HeaderOf(*psoSrc, bpp, pxlo);

  LONG dx = prclDest->left, dw = prclDest->right - prclDest->left, dh = prclDest->bottom - prclDest->top, dy = 0;
  const LONG sx = src.left, sw = src.right - src.left, sh = src.bottom - src.top;
  LONG sy = 0;
  if (prclDest->bottom < prclDest->top) {
    // Upside down: the caller's rectangle is left turned the right way up.
    std::swap(prclDest->top, prclDest->bottom);
    sy = src.top;
    dy = prclDest->bottom;
  } else if (psoSrc->lDelta < 0) {
    sy = psoSrc->sizlBitmap.cy - src.bottom;
    dy = prclDest->top;
  } else {
    sy = src.top;
    dy = prclDest->bottom;
    dh = -dh;
  }

  // A copy of the colour table, of the entries the depth can use; a copy that cannot be made
  // fails the call rather than drawing without colours.
  std::unique_ptr<ULONG[]> palette;
  if (bpp >= 1 && bpp <= 8) {
    const ULONG* from = nullptr;
    ULONG entries = 0;
    if (pxlo != nullptr && pxlo->pulXlate != nullptr && pxlo->cEntries > 0) {
      from = pxlo->pulXlate;
      entries = std::min<ULONG>(bpp == 1 ? 2 : pxlo->cEntries, pxlo->cEntries);
    } else if (request.palette2 != nullptr) {
      from = request.palette2;
      entries = 2;
    } else if (request.needsPalette) {
      return FALSE;
    }
    if (from != nullptr) {
      palette.reset(new (std::nothrow) ULONG[entries]);
      if (palette == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
      }
      std::copy_n(from, entries, palette.get());
      header.biClrUsed = entries;
    }
  }

  const BlitTarget target{
      0, psoDest->sizlBitmap.cx, psoDest->sizlBitmap.cy, psoDest->lDelta < 0 ? -psoDest->lDelta : psoDest->lDelta, 1,
      1, psoDest->pvBits};
  const HalftoneTable& table = PdevHalftone(pdev);
  ForEachClipRect(pdev, pco, *prclDest, [&](const RECTL& clip) {
    StretchDIB(target, pdev.Page, dx, dy, dw, dh, sx, sy, sw, sh, psoSrc->pvBits, header, request.rop, request.brush,
               &request.colours, clip, palette.get(), table);
    return true;
  });
  return TRUE;
}

}  // namespace

BOOL StretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  Pdev* pdev = DrawingPdev(psoDest);
  if (pdev == nullptr || psoSrc == nullptr || prclDest == nullptr || prclSrc == nullptr) return FALSE;
  // Sources without bits and mirrored destinations are the engine's.
  if (psoSrc->pvBits == nullptr || prclDest->right < prclDest->left)
    return EngineStretch(*pdev, psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                         iMode);
  return DrawStretch(*pdev, psoDest, psoSrc, pco, pxlo, prclDest, *prclSrc, StretchRequest{});
}

BOOL TextStretchBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc,
                    ULONG* pulPalette2, BRUSHOBJ* pbo, ULONG rop, ULONG flags) {
  Pdev* pdev = PdevFromSurface(psoDst);
  if (pdev == nullptr || psoSrc == nullptr || prclDest == nullptr || prclSrc == nullptr) return FALSE;
  if (psoSrc->pvBits == nullptr || prclDest->right < prclDest->left)
    return EngineStretch(*pdev, psoDst, psoSrc, nullptr, pco, pxlo, nullptr, nullptr, prclDest, prclSrc, nullptr,
                         COLORONCOLOR);
  StretchRequest request;
  request.palette2 = pulPalette2;
  request.needsPalette = (flags & kStretchNoPalette) == 0;
  // Only a solid brush reaches the stretch; any other leaves the pattern white.
  BlitBrush brush{kBrushSolid, 0, 0, nullptr};
  if (pbo != nullptr && pbo->iSolidColor != 0xFFFFFFFF) {
    brush.Colour = pbo->iSolidColor;
    request.brush = &brush;
  }
  request.colours.TextMode = (flags & kStretchTextMode) != 0 ? 1 : 0;
  request.rop = rop;
  return DrawStretch(*pdev, psoDst, psoSrc, pco, pxlo, prclDest, *prclSrc, request);
}

}  // namespace qx71xpgd
