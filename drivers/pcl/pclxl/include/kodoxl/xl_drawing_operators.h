#pragma once

// The operators that images, patterns and brushes write besides those of xl_stream.h, each with
// its attributes in a fixed order.
#include "kodoxl/xl_stream.h"

namespace kodoxl {

// Point (x, y) and SetCursor.
void XlSetCursor(XlStream* stream, int16_t x, int16_t y);
void XlEndImage(XlStream* stream);
void XlEndRastPattern(XlStream* stream);
// PatternSelectID and SetBrushSource.
void XlSetBrushPattern(XlStream* stream, int16_t patternId);

}  // namespace kodoxl
