#include "text_stretch_blt.h"

namespace qx71xpgd {

// Until the driver's own stretch draws them, these sources go to the engine's stretch.
BOOL TextStretchBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc,
                    ULONG*, BRUSHOBJ*, ULONG, ULONG) {
  return EngStretchBlt(psoDst, psoSrc, nullptr, pco, pxlo, nullptr, nullptr, prclDest, prclSrc, nullptr, COLORONCOLOR);
}

}  // namespace qx71xpgd
