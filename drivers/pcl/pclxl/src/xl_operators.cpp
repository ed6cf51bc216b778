// The operator writers: each writes its attributes in a fixed order, then the operator.
#include "kodoxl/xl_stream.h"

namespace kodoxl {
namespace {

// Attribute ids.
constexpr BYTE kPaletteDepth = 0x02, kColorSpace = 0x03, kNullBrush = 0x04, kPaletteData = 0x06;
constexpr BYTE kMediaSize = 0x25, kMediaSource = 0x26, kOrientation = 0x28, kRop3 = 0x2C;
constexpr BYTE kCustomMediaSize = 0x2F, kCustomMediaSizeUnits = 0x30;
constexpr BYTE kBoundingBox = 0x42, kNumberOfPoints = 0x4D, kPointType = 0x50, kClipRegion = 0x53;
constexpr BYTE kColorDepth = 0x62, kBlockHeight = 0x63, kColorMapping = 0x64, kCompressMode = 0x65;
constexpr BYTE kDestinationSize = 0x67, kPatternPersistence = 0x68, kPatternDefineId = 0x69;
constexpr BYTE kSourceHeight = 0x6B, kSourceWidth = 0x6C, kStartLine = 0x6D, kPadBytesMultiple = 0x6E;
constexpr BYTE kBlockByteLength = 0x6F;
constexpr BYTE kCharCode = 0xA2, kCharDataSize = 0xA3, kCharShear = 0xA5, kCharSize = 0xA6;
constexpr BYTE kFontHeaderLength = 0xA7, kFontName = 0xA8, kFontFormat = 0xA9, kSymbolSet = 0xAA;
constexpr BYTE kTextData = 0xAB, kXSpacingData = 0xAF, kYSpacingData = 0xB0, kCharBoldValue = 0xB1;

// Operator codes.
constexpr BYTE kBeginPage = 0x43, kBeginFontHeader = 0x4F, kReadFontHeader = 0x50, kReadChar = 0x53;
constexpr BYTE kSetBrushSource = 0x63, kSetCharShear = 0x66, kSetClipRectangle = 0x68, kSetColorSpace = 0x6A;
constexpr BYTE kSetFont = 0x6F, kSetRop = 0x7B, kSetCharBoldValue = 0x7D, kLineRelPath = 0x9D, kText = 0xA8;
constexpr BYTE kBeginImage = 0xB0, kReadImage = 0xB1, kBeginRastPattern = 0xB3, kReadRastPattern = 0xB4;

// These are attribute values, not attribute ids; several of them equal an id above by number.
constexpr BYTE kGray = 1, kEightBitPalette = 2, kMillimetres = 1, kSessionPersistence = 2, kInterior = 0;

void UByte(XlStream* stream, BYTE value, BYTE attribute) {
  XlWriteUByte(stream, value);
  XlWriteAttribute(stream, attribute);
}

// The width is part of the encoding, so the helper has to match the data type PCL XL expects for
// the attribute.
void UInt16(XlStream* stream, uint16_t value, BYTE attribute) {
  XlWriteUInt16(stream, value);
  XlWriteAttribute(stream, attribute);
}

void UInt32(XlStream* stream, uint32_t value, BYTE attribute) {
  XlWriteUInt32(stream, value);
  XlWriteAttribute(stream, attribute);
}

// Holds what images and raster patterns have in common. It writes no operator, so the caller must
// add one after its own attributes. Source sizes are in pixels and destination sizes in user
// units; the printer scales between them.
void ImageSource(XlStream* stream, BYTE colorMapping, BYTE colorDepth, uint16_t sourceWidth, uint16_t sourceHeight,
                 uint16_t destinationWidth, uint16_t destinationHeight) {
  UByte(stream, colorMapping, kColorMapping);
  UByte(stream, colorDepth, kColorDepth);
  UInt16(stream, sourceWidth, kSourceWidth);
  UInt16(stream, sourceHeight, kSourceHeight);
  XlWriteUInt16XY(stream, destinationWidth, destinationHeight);
  XlWriteAttribute(stream, kDestinationSize);
}

// The start line is fixed at 0, so a block covers rows 0 to blockHeight - 1, and sending an image
// in several blocks would need a start line parameter. byteLength must match the data that
// follows, padding included: uncompressed 1-bit rows of 10 pixels take 2 bytes, padded to 4 with a
// multiple of 4, so 20 rows make 80.
void ReadBlock(XlStream* stream, uint16_t blockHeight, BYTE compression, BYTE padMultiple, uint32_t byteLength) {
  UInt16(stream, 0, kStartLine);
  UInt16(stream, blockHeight, kBlockHeight);
  UByte(stream, compression, kCompressMode);
  UByte(stream, padMultiple, kPadBytesMultiple);
  UInt32(stream, byteLength, kBlockByteLength);
}

}  // namespace

// The name is counted, not terminated. XlSetFont finds the font by the same bytes, so both calls
// must pass an identical name and count.
void XlBeginFontHeader(XlStream* stream, const BYTE* name, uint16_t count) {
  XlWriteUByteArray(stream, name, count);
  XlWriteAttribute(stream, kFontName);
  UByte(stream, 0, kFontFormat);
  XlWriteOperator(stream, kBeginFontHeader);
}

void XlBeginImage(XlStream* stream, BYTE colorMapping, BYTE colorDepth, uint16_t sourceWidth, uint16_t sourceHeight,
                  uint16_t destinationWidth, uint16_t destinationHeight) {
  ImageSource(stream, colorMapping, colorDepth, sourceWidth, sourceHeight, destinationWidth, destinationHeight);
  XlWriteOperator(stream, kBeginImage);
}

void XlBeginPage(XlStream* stream, BYTE orientation, BYTE mediaSize, BYTE mediaSource) {
  UByte(stream, orientation, kOrientation);
  UByte(stream, mediaSize, kMediaSize);
  UByte(stream, mediaSource, kMediaSource);
  XlWriteOperator(stream, kBeginPage);
}

// The size is in whole millimetres, unlike the tenths in the devmode, so callers convert first. It
// takes the place of the media size code that XlBeginPage sends.
void XlBeginPageCustom(XlStream* stream, BYTE orientation, uint16_t width, uint16_t height, BYTE mediaSource) {
  UByte(stream, orientation, kOrientation);
  XlWriteUInt16XY(stream, width, height);
  XlWriteAttribute(stream, kCustomMediaSize);
  UByte(stream, kMillimetres, kCustomMediaSizeUnits);
  UByte(stream, mediaSource, kMediaSource);
  XlWriteOperator(stream, kBeginPage);
}

// The pattern lasts for the session, so one definition serves later pages too, and the caller must
// keep track of which ids are taken.
void XlBeginRastPattern(XlStream* stream, BYTE colorMapping, BYTE colorDepth, uint16_t sourceWidth,
                        uint16_t sourceHeight, uint16_t destinationWidth, uint16_t destinationHeight,
                        int16_t patternId) {
  ImageSource(stream, colorMapping, colorDepth, sourceWidth, sourceHeight, destinationWidth, destinationHeight);
  XlWriteSInt16(stream, patternId);
  XlWriteAttribute(stream, kPatternDefineId);
  UByte(stream, kSessionPersistence, kPatternPersistence);
  XlWriteOperator(stream, kBeginRastPattern);
}

// Announces points that follow as embedded data. pointCount and pointType together fix how many
// bytes the printer reads, so the caller must write exactly that many.
void XlLineRelPath(XlStream* stream, uint16_t pointCount, BYTE pointType) {
  UInt16(stream, pointCount, kNumberOfPoints);
  UByte(stream, pointType, kPointType);
  XlWriteOperator(stream, kLineRelPath);
}

// dataSize bytes of character data must follow; a wrong count would make the printer read
// operators as glyph data.
void XlReadChar(XlStream* stream, uint16_t charCode, uint32_t dataSize) {
  UInt16(stream, charCode, kCharCode);
  UInt32(stream, dataSize, kCharDataSize);
  XlWriteOperator(stream, kReadChar);
}

// The length is 16 bits wide, so a font header above 65535 bytes has to be sent in several pieces,
// each with its own call.
void XlReadFontHeader(XlStream* stream, uint16_t length) {
  UInt16(stream, length, kFontHeaderLength);
  XlWriteOperator(stream, kReadFontHeader);
}

void XlReadImage(XlStream* stream, uint16_t blockHeight, BYTE compression, BYTE padMultiple, uint32_t byteLength) {
  ReadBlock(stream, blockHeight, compression, padMultiple, byteLength);
  XlWriteOperator(stream, kReadImage);
}

void XlReadRastPattern(XlStream* stream, uint16_t blockHeight, uint32_t byteLength) {
  // Pattern rows are sent uncompressed and padded to a multiple of 1, that is, not at all: a 1-bit
  // pattern of 16 by 16 has 2 bytes a row and a byteLength of 32.
  ReadBlock(stream, blockHeight, 0, 1, byteLength);
  XlWriteOperator(stream, kReadRastPattern);
}

// Shapes drawn after this are not filled until another brush is set.
void XlSetBrushNull(XlStream* stream) {
  UByte(stream, 0, kNullBrush);
  XlWriteOperator(stream, kSetBrushSource);
}

void XlSetCharShear(XlStream* stream, float x, float y) {
  XlWriteReal32XY(stream, x, y);
  XlWriteAttribute(stream, kCharShear);
  XlWriteOperator(stream, kSetCharShear);
}

// The corners are left, top, right and bottom in user units, so the current origin and scale apply
// to them. The interior region keeps what is drawn inside the box.
void XlSetClipRectangle(XlStream* stream, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  XlWriteSInt16Box(stream, x1, y1, x2, y2);
  XlWriteAttribute(stream, kBoundingBox);
  UByte(stream, kInterior, kClipRegion);
  XlWriteOperator(stream, kSetClipRectangle);
}

void XlSetColorSpaceGray(XlStream* stream) {
  UByte(stream, kGray, kColorSpace);
  XlWriteOperator(stream, kSetColorSpace);
}

// Pixels become indexes into the palette, with one grey byte per entry: a 1-bit image needs 2
// entries, a 4-bit image 16. XlSetColorSpaceGray returns to direct grey levels.
void XlSetColorSpacePalette(XlStream* stream, const BYTE* palette, uint16_t count) {
  UByte(stream, kGray, kColorSpace);
  UByte(stream, kEightBitPalette, kPaletteDepth);
  XlWriteUByteArray(stream, palette, count);
  XlWriteAttribute(stream, kPaletteData);
  XlWriteOperator(stream, kSetColorSpace);
}

// size is in user units, so the page scale enlarges or shrinks the text with everything else.
void XlSetFont(XlStream* stream, const BYTE* name, uint16_t count, float size, uint16_t symbolSet) {
  XlWriteUByteArray(stream, name, count);
  XlWriteAttribute(stream, kFontName);
  XlWriteReal32(stream, size);
  XlWriteAttribute(stream, kCharSize);
  UInt16(stream, symbolSet, kSymbolSet);
  XlWriteOperator(stream, kSetFont);
}

void XlSetROP(XlStream* stream, BYTE rop) {
  UByte(stream, rop, kRop3);
  XlWriteOperator(stream, kSetRop);
}

// Both spacing arrays are written whatever their counts. They hold the advance after each
// character, so their entries must line up with characters.
void XlText(XlStream* stream, const uint16_t* characters, uint16_t count, const int16_t* xSpacing, uint16_t xCount,
            const int16_t* ySpacing, uint16_t yCount) {
  XlWriteUInt16Array(stream, characters, count);
  XlWriteAttribute(stream, kTextData);
  XlWriteSInt16Array(stream, xSpacing, xCount);
  XlWriteAttribute(stream, kXSpacingData);
  XlWriteSInt16Array(stream, ySpacing, yCount);
  XlWriteAttribute(stream, kYSpacingData);
  XlWriteOperator(stream, kText);
}

void XlSetCharBoldValue(XlStream* stream, float value) {
  XlWriteReal32(stream, value);
  XlWriteAttribute(stream, kCharBoldValue);
  XlWriteOperator(stream, kSetCharBoldValue);
}

}  // namespace kodoxl
