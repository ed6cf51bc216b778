#pragma once

// Small rules the drawing entries share: a mix as a ROP4, rectangle intersection and the depth
// of a bitmap format.
#include "platformgdi/ddi.h"

namespace qx71xpgd {

// Foreground mix in the low byte, background mix in the second; each mix's low four bits pick
// its ROP3 (0 standing for the mix 16).
ROP4 MixToRop4(MIX mix);

// `a` becomes its intersection with `b`; true when that is not empty.
bool IntersectRectl(RECTL& a, const RECTL& b);

// Bits per pixel of BMF_*; 0 for an unknown format.
ULONG BitmapFormatToBpp(ULONG format);

}  // namespace qx71xpgd
