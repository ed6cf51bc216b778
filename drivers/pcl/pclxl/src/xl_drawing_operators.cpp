// The drawing operators of images, patterns and brushes.
#include "kodoxl/xl_drawing_operators.h"

namespace kodoxl {
namespace {

constexpr BYTE kPatternSelectId = 0x08, kPoint = 0x4C;
constexpr BYTE kSetBrushSource = 0x63, kSetCursor = 0x6B, kEndImage = 0xB2, kEndRastPattern = 0xB5;

}  // namespace

void XlSetCursor(XlStream* stream, int16_t x, int16_t y) {
  XlWriteSInt16XY(stream, x, y);
  XlWriteAttribute(stream, kPoint);
  XlWriteOperator(stream, kSetCursor);
}

void XlEndImage(XlStream* stream) { XlWriteOperator(stream, kEndImage); }

void XlEndRastPattern(XlStream* stream) { XlWriteOperator(stream, kEndRastPattern); }

void XlSetBrushPattern(XlStream* stream, int16_t patternId) {
  XlWriteSInt16(stream, patternId);
  XlWriteAttribute(stream, kPatternSelectId);
  XlWriteOperator(stream, kSetBrushSource);
}

}  // namespace kodoxl
