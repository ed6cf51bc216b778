#pragma once

// A one-bit, top-down engine bitmap of the PDEV's device, locked for drawing: over `bits`
// (rows of ((cx + 7) / 8 rounded up to 4) bytes) or, with null bits, over memory the engine
// allocates unzeroed. Null when any step fails (nothing is left behind); else the caller
// unlocks it and deletes *phsurf.
#include "pdev.h"

namespace qx71xpgd {

SURFOBJ* CreateBitmapSurface(const Pdev& pdev, HSURF* phsurf, LONG cx, LONG cy, void* bits);

// Unlocks and deletes a surface of CreateBitmapSurface.
void DeleteBitmapSurface(SURFOBJ* so, HSURF hsurf);

}  // namespace qx71xpgd
