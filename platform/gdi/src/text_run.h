#pragma once

// An ExtTextOut run placed for a realized font, as every kind of context draws it: the baseline
// origin below the top of the cell, and the underline and strike-out bars the logical font asks for.
#include <vector>

#include "platformgdi/ddi.h"

namespace platform::gdi {

struct PlacedRun {
  POINTL origin{};          // baseline origin, device pixels
  std::vector<RECTL> bars;  // underline and strike-out, device pixels; none for a turned run
};

// (x, y) is the top of the cell in device pixels; `dx` (may be null) the advances in pixels.
PlacedRun PlaceRun(FONTOBJ* pfo, const LOGFONTW& lf, double x, double y, const WCHAR* text, ULONG count, const INT* dx);

}  // namespace platform::gdi
