// Drawing entries the engine draws at the current logical page's cell of the page bitmap,
// strokes through the scratch bitmap, and escapes.
#include <algorithm>
#include <cstring>

#include "blit_helpers.h"
#include "drawing_surface.h"
#include "entries.h"
#include "stroke_scratch.h"
#include "pdev.h"
#include "placement.h"
#include "qx71xpgd/qx71xpgd.h"

namespace qx71xpgd {

BOOL StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                LINEATTRS* plineattrs, MIX mix) {
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev == nullptr) return FALSE;
  // A mix that leaves the destination alone succeeds here, before PageDrawn is set, so such a
  // stroke does not mark the page drawn; DrawingPdev above would set the mark too early. Only the
  // low byte is tested, the foreground half of the ROP4.
  if ((MixToRop4(mix) & 0xFF) == ROP3_NOP) return TRUE;
  pdev->Page.PageDrawn = 1;
  if (pbo == nullptr || pdev->StrokeBitmap == nullptr) return FALSE;
  return StrokeThroughScratch(*pdev, pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

// FALSE hands the path back to the engine, which then draws it through simpler calls. DrawingPdev
// is called for its effects alone: the page is marked drawn and a surface without bits can get the
// page bitmap.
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
      // A request of 0 becomes 1 and one above the build's maxCopies becomes maxCopies, so with a
      // maximum of 99 a request of 250 gives 99.
      const DWORD count = std::clamp<DWORD>(requested, 1, static_cast<DWORD>(Column().maxCopies));
      if (pvOut != nullptr && cjOut >= sizeof(DWORD)) std::memcpy(pvOut, &count, sizeof count);
      return 0;
    }
    case GETTECHNOLOGY: {
      static constexpr char kRaster[] = "Raster";
      // The size counts the closing NUL, so the buffer needs at least 7 bytes; a smaller one gets
      // nothing.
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
