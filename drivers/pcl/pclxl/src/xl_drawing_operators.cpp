// The drawing operators of images, patterns and brushes.
#include "kodoxl/xl_drawing_operators.h"

namespace kodoxl {
namespace {

constexpr BYTE kPatternSelectId = 0x08, kPoint = 0x4C;
constexpr BYTE kMediaSize = 0x25, kMediaSource = 0x26, kOrientation = 0x28, kCustomMediaSize = 0x2F;
constexpr BYTE kCustomMediaSizeUnits = 0x30, kSimplexPageMode = 0x34, kDuplexPageMode = 0x35, kBeginPage = 0x43;
constexpr BYTE kMillimetres = 1;
constexpr BYTE kSetBrushSource = 0x63, kSetCursor = 0x6B, kEndImage = 0xB2, kEndRastPattern = 0xB5;

}  // namespace

// The attributes gather in the stream until the closing operator consumes them, so no other
// operator may come between.
void XlBeginPageMedia(XlStream* stream, const XlPageMedia& media) {
  auto ubyte = [stream](BYTE value, BYTE attribute) {
    XlWriteUByte(stream, value);
    XlWriteAttribute(stream, attribute);
  };
  ubyte(media.orientation, kOrientation);
  // A custom size needs both dimensions; with either one 0 the page falls back to the mediaSize
  // code.
  if (media.customWidth != 0 && media.customLength != 0) {
    XlWriteUInt16XY(stream, media.customWidth, media.customLength);
    XlWriteAttribute(stream, kCustomMediaSize);
    ubyte(kMillimetres, kCustomMediaSizeUnits);
  } else {
    ubyte(media.mediaSize, kMediaSize);
  }
  ubyte(media.mediaSource, kMediaSource);
  // When sides is neither simplex nor duplex, no page mode is written at all.
  if (media.sides == XlPageMedia::Sides::simplex) ubyte(0, kSimplexPageMode);
  if (media.sides == XlPageMedia::Sides::duplex) ubyte(media.duplexMode, kDuplexPageMode);
  XlWriteOperator(stream, kBeginPage);
}

void XlSetCursor(XlStream* stream, int16_t x, int16_t y) {
  XlWriteSInt16XY(stream, x, y);
  XlWriteAttribute(stream, kPoint);
  XlWriteOperator(stream, kSetCursor);
}

void XlEndImage(XlStream* stream) { XlWriteOperator(stream, kEndImage); }

void XlEndRastPattern(XlStream* stream) { XlWriteOperator(stream, kEndRastPattern); }

// The pattern must already be downloaded under this id. The page state is not touched here, so the
// caller has to forget its remembered grey, as SetXlBrush does by setting brushGrey to -1.
void XlSetBrushPattern(XlStream* stream, int16_t patternId) {
  XlWriteSInt16(stream, patternId);
  XlWriteAttribute(stream, kPatternSelectId);
  XlWriteOperator(stream, kSetBrushSource);
}

}  // namespace kodoxl
