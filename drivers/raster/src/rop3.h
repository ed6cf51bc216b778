#pragma once

// The 256 ternary raster operations on one byte of eight pixels: bit 4p + 2s + d of the code
// is the result for pattern bit p, source bit s and destination bit d.
#include <array>

#include "platformgdi/ddi.h"

namespace qx71xpgd {

using Rop3Handler = void (*)(BYTE* dest, BYTE s, BYTE p);

// Indexed by the ROP3 code.
const std::array<Rop3Handler, 256>& Rop3Handlers();

}  // namespace qx71xpgd
