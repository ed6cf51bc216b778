#pragma once

// A stroke drawn by the engine onto the PDEV's scratch bitmap, then blitted into the page by the
// driver's own blit (so it lands at the current page's cell): a black pen ANDs its lines into
// the page, a white one ORs them.
#include "pdev.h"

namespace qx71xpgd {

BOOL StrokeThroughScratch(Pdev& pdev, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                          POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);

}  // namespace qx71xpgd
