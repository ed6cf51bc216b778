#pragma once

// The operators that pages, images, patterns and brushes write besides those of xl_stream.h, each
// with its attributes in a fixed order.
#include "kodoxl/xl_stream.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// The media of a sheet's BeginPage.
struct XlPageMedia {
  BYTE orientation = 0;
  BYTE mediaSize = 0;
  uint16_t customWidth = 0, customLength = 0;  // millimetres; a custom size when both are non-zero
  BYTE mediaSource = 1;
  enum class Sides { unstated, simplex, duplex } sides = Sides::unstated;
  BYTE duplexMode = 0;  // DuplexPageMode with Sides::duplex
};
// Orientation, MediaSize or CustomMediaSize with its units, MediaSource, the page mode, BeginPage.
void XlBeginPageMedia(XlStream* stream, const XlPageMedia& media);

// Point (x, y) and SetCursor.
void XlSetCursor(XlStream* stream, int16_t x, int16_t y);
inline void XlSetCursorAt(XlStream* stream, POINTL point) { XlSetCursor(stream, int16_t(point.x), int16_t(point.y)); }
void XlEndImage(XlStream* stream);
void XlEndRastPattern(XlStream* stream);
// PatternSelectID and SetBrushSource.
void XlSetBrushPattern(XlStream* stream, int16_t patternId);

}  // namespace kodoxl
