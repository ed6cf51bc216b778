#pragma once

// Brush patterns as the row engine tiles them over the page: the six built-in hatches and the
// widening of a 16 x 16 pattern to the page's resolution.
#include <array>

#include "platformgdi/ddi.h"

namespace qx71xpgd {

// 16 rows of two bytes, pixel 0 the most significant bit; 0 is the hatch line.
using Pattern16 = std::array<BYTE, 32>;
// 16 rows of up to 8 bytes: the widened pattern.
using ExpandedPattern = std::array<std::array<BYTE, 8>, 16>;

// Horizontal, vertical, forward and backward diagonal, cross, diagonal cross.
const Pattern16& BuiltInHatch(int index);

// Each pixel of `pattern` repeated `scale` times (1 to 3) across, so a row holds 16 x scale
// pixels.
void ExpandPattern(const BYTE* pattern, int scale, ExpandedPattern& out);

}  // namespace qx71xpgd
