// Drawing entries: until the driver's own raster operations take over, each call is drawn by
// the engine at the current logical page's cell of the page bitmap. Escapes.
#include <algorithm>
#include <cstring>

#include "entries.h"
#include "pdev.h"
#include "placement.h"
#include "qx71xpgd/qx71xpgd.h"

namespace qx71xpgd {

namespace {

// The surface seen from the cell of the current page: scan 0 moved to the cell's origin (x to
// the nearest byte) and the size cut to what lies beyond it; restored when it goes.
class CellView {
 public:
  CellView(Pdev& pdev, SURFOBJ* pso) : pso_(pso), scan0_(pso->pvScan0), size_(pso->sizlBitmap) {
    POINTL origin{0, 0};
    PlaceNupPage(pdev.Page, origin);
    const LONG byte = std::clamp<LONG>((origin.x + 4) / 8, 0, pdev.Stride);
    const LONG row = std::clamp<LONG>(origin.y, 0, pdev.SurfaceHeight);
    if (pso->pvScan0 != nullptr)
      pso->pvScan0 = static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(row) * pso->lDelta + byte;
    pso->sizlBitmap = {std::max<LONG>(size_.cx - byte * 8, 0), std::max<LONG>(size_.cy - row, 0)};
  }
  ~CellView() {
    pso_->pvScan0 = scan0_;
    pso_->sizlBitmap = size_;
  }
  CellView(const CellView&) = delete;
  CellView& operator=(const CellView&) = delete;

 private:
  SURFOBJ* pso_;
  PVOID scan0_;
  SIZEL size_;
};

Pdev* DrawingPdev(SURFOBJ* pso) {
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev != nullptr) pdev->Page.PageDrawn = 1;
  return pdev;
}

}  // namespace

BOOL BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
            POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  Pdev* pdev = DrawingPdev(psoTrg);
  if (pdev == nullptr) return FALSE;
  CellView cell(*pdev, psoTrg);
  return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL CopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  return BitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC);
}

BOOL StretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
  Pdev* pdev = DrawingPdev(psoDest);
  if (pdev == nullptr) return FALSE;
  CellView cell(*pdev, psoDest);
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  Pdev* pdev = DrawingPdev(pso);
  if (pdev == nullptr) return FALSE;
  CellView cell(*pdev, pso);
  return EngPaint(pso, pco, pbo, pptlBrushOrg, mix);
}

BOOL TextOut(SURFOBJ* pso, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
  // Text reaches the page as the engine's own glyph calls once the text entries exist.
  Pdev* pdev = DrawingPdev(pso);
  return pdev == nullptr ? FALSE : FALSE;
}

BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                LINEATTRS* plineattrs, MIX mix) {
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev == nullptr) return FALSE;
  if ((mix & 0xFF) == R2_NOP) return TRUE;
  pdev->Page.PageDrawn = 1;
  if (pbo == nullptr) return FALSE;
  CellView cell(*pdev, pso);
  return EngStrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL FillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) {
  DrawingPdev(pso);
  return FALSE;
}

BOOL StrokeAndFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                       FLONG) {
  // The engine breaks the call into a fill and a stroke of its own.
  DrawingPdev(pso);
  return FALSE;
}

ULONG DitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return 2; }  // DCR_HALFTONE

BOOL RealizeBrush(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) { return FALSE; }

ULONG Escape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  switch (iEsc) {
    case QUERYESCSUPPORT: {
      if (pvIn == nullptr || cjIn < sizeof(WORD)) return 0;
      WORD queried = 0;
      std::memcpy(&queried, pvIn, sizeof queried);
      return queried == QUERYESCSUPPORT || queried == SETCOPYCOUNT ? 1 : 0;
    }
    case SETCOPYCOUNT: {
      if (pvIn == nullptr || cjIn < sizeof(DWORD)) return static_cast<ULONG>(-1);
      DWORD requested = 0;
      std::memcpy(&requested, pvIn, sizeof requested);
      const DWORD count = std::clamp<DWORD>(requested, 1, static_cast<DWORD>(Column().maxCopies));
      if (pvOut != nullptr && cjOut >= sizeof(DWORD)) std::memcpy(pvOut, &count, sizeof count);
      return 0;
    }
    case GETTECHNOLOGY: {
      static constexpr char kRaster[] = "Raster";
      if (pvOut == nullptr || cjOut < sizeof kRaster) return 0;
      std::memcpy(pvOut, kRaster, sizeof kRaster);
      return 1;
    }
    default:
      return 0;
  }
}

ULONG DrawEscape(SURFOBJ*, ULONG, CLIPOBJ*, RECTL*, ULONG, PVOID) { return static_cast<ULONG>(-1); }

BOOL SetPalette(DHPDEV, void*, FLONG, ULONG, ULONG) { return FALSE; }

}  // namespace qx71xpgd
