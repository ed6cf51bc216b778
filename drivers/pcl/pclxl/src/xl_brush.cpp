// The realized brush record and the pattern downloads made from it.
#include "kodoxl/xl_brush.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kodoxl/xl_drawing_operators.h"
#include "platformgdi/engine.h"

namespace kodoxl {
namespace {

// The 0 for a depth outside 0 to 2 makes WriteXlHatchPattern refuse the brush before it writes
// anything.
int BitsOfColorDepth(int32_t colorDepth) {
  switch (colorDepth) {
    case 0:
      return 1;
    case 1:
      return 4;
    case 2:
      return 8;
    default:
      return 0;
  }
}

// The grey of every palette entry, reversed for hatches.
void PaletteGreys(const XlBrush* brush, int32_t count, bool reversed, BYTE* greys) {
  const BYTE* entry = XlBrushPalette(brush);
  for (int32_t i = 0; i < count; ++i, entry += 4) {
    // A hatch marks its set bits with index 1, so its palette is turned round: of two entries,
    // entry 0 lands in greys[1] and shades the set bits. The caller's array must hold `count`
    // bytes.
    const int32_t at = reversed ? count - 1 - i : i;
    greys[at] = XlGrey(entry[0], entry[1], entry[2]);
  }
}

constexpr BYTE kIndexed = 1, kDirect = 0;
// 64 MB; a record within it also fits the ULONG and int32_t casts of its sizes and offsets.
constexpr ULONG kMaxPatternBytes = 1u << 26;

}  // namespace

// The low byte of `mix` selects the low byte of the result and the next byte the high one: 0x0B0D
// gives 0xAAF0. Only four bits of each count, so code 16 takes entry 0, 0xFF.
uint16_t MixToRop3(ULONG mix) {
  static constexpr BYTE kTable[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                      0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};
  // A bare 13 carries no second code; the table would read that as entry 0 and give 0xFFF0.
  if (mix == 13) return 0xF0;
  return uint16_t(kTable[(mix >> 8) % 16] << 8 | kTable[mix % 16]);
}

// Builds one block: the XlBrush header, the rows at kXlBrushRowsOffset, then the palette.
BOOL RealizeXlBrush(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* translation, ULONG hatch) {
  if (brush == nullptr || pattern == nullptr) return FALSE;
  // A solid colour needs no record: pvRbrush stays as it was, so TRUE alone does not prove that
  // there is one.
  if (brush->iSolidColor != 0xFFFFFFFF) return TRUE;
  // 16, 24 and 32 bits become grey bytes, sent as 8 bits.
  const int bits = platform::gdi::BitsPerPixel(pattern->iBitmapFormat);
  const int32_t colorDepth = bits == 1 ? 0 : bits == 4 ? 1 : 2;
  const LONG width = pattern->sizlBitmap.cx, height = pattern->sizlBitmap.cy;
  if (bits == 0 || width < 0 || height < 0) {
    brush->pvRbrush = nullptr;
    return FALSE;
  }
  const ULONG paletteCount = translation != nullptr && translation->pulXlate != nullptr ? translation->cEntries : 0;
  const bool isHatch = hatch < HS_DDI_MAX;
  const bool indexed = bits <= 8;
  // The record holds the rows it copies (not the surface's claimed byte size) and the palette.
  const uint64_t rowBytes = indexed ? (uint64_t(width) * bits + 7) / 8 : uint64_t(width);
  // A hatch stores no rows, as WriteXlHatchPattern takes its bits from kXlHatchRows. Otherwise a
  // row of ten pixels needs 2 bytes at 1 bit and 10 bytes at 24 bits. The 64-bit products cannot
  // wrap before the size check.
  const uint64_t dataSize = isHatch ? 0 : rowBytes * uint64_t(height);
  const uint64_t palette = isHatch || indexed ? uint64_t(paletteCount) * 4 : 0;
  const uint64_t size = kXlBrushRowsOffset + dataSize + palette;
  if (size > kMaxPatternBytes) return FALSE;
  const uint64_t sourceRowBytes = (uint64_t(width) * bits + 7) / 8;
  // lDelta is negative when rows run towards lower addresses, so its magnitude is compared; a
  // shorter stride could let the last row's copy run past the bitmap.
  if (!isHatch && height > 0 && (pattern->pvScan0 == nullptr || uint64_t(std::abs(pattern->lDelta)) < sourceRowBytes))
    return FALSE;
  auto* record = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(brush, ULONG(size)));
  if (record == nullptr) return FALSE;
  XlBrush header{};
  header.width = width;
  header.height = height;
  header.colorDepth = colorDepth;
  header.dataSize = int32_t(dataSize);
  // A count of 0 makes DownloadXlPattern send the rows as direct grey, which the converted 16-,
  // 24- and 32-bit patterns need.
  header.paletteCount = palette != 0 ? int32_t(paletteCount) : 0;
  header.paletteOffset = int32_t(dataSize) + kXlBrushRowsOffset;
  // Hatch ids start at 1, so hatch 0 has id 1 and uses kXlHatchRows[0].
  header.patternId = isHatch ? int32_t(hatch) + 1 : kXlOtherPatternId;
  if (!isHatch) header.bitmapFlags = pattern->fjBitmap;
  BYTE* rows = record + kXlBrushRowsOffset;
  const auto* scan0 = static_cast<const BYTE*>(pattern->pvScan0);
  for (LONG y = 0; !isHatch && y < height; ++y) {
    const BYTE* source = scan0 + ptrdiff_t(y) * pattern->lDelta;
    BYTE* target = rows + uint64_t(y) * rowBytes;
    if (indexed) {
      std::memcpy(target, source, rowBytes);
      continue;
    }
    for (LONG x = 0; x < width; ++x) {
      if (bits == 16) {
        const BYTE* p = source + 2 * x;
        target[x] = BYTE((p[0] + 2 * p[1]) * 3 / 10);
      } else {
        const BYTE* p = source + x * (bits / 8);
        target[x] = XlGrey(p[2], p[1], p[0]);
      }
    }
  }
  if (header.paletteCount > 0) std::memcpy(record + header.paletteOffset, translation->pulXlate, palette);
  std::memcpy(record, &header, sizeof header);
  // Set only once header, rows and palette are in place, so no half-filled record is published.
  brush->pvRbrush = record;
  return TRUE;
}

BOOL WriteXlHatchPattern(XlStream* stream, XlBrush* brush, BYTE rop3) {
  const int bits = BitsOfColorDepth(brush->colorDepth);
  if (bits == 0 || brush->patternId < 1 || brush->patternId > kXlHatchCount) return FALSE;
  brush->width = 8;
  brush->height = 8;
  if (brush->paletteCount > 0) {
    BYTE greys[256];
    const int32_t count = std::min(brush->paletteCount, 256);
    PaletteGreys(brush, count, true, greys);
    XlSetColorSpacePalette(stream, greys, uint16_t(count));
  }
  // With 0xF0 each hatch pixel covers 4 x 4 dots, otherwise one dot.
  const uint16_t size = rop3 == 0xF0 ? 32 : 8;
  XlBeginRastPattern(stream, kIndexed, BYTE(brush->colorDepth), 8, 8, size, size, int16_t(brush->patternId));
  // Each hatch bit becomes a pixel of index 0 or 1 at the brush's depth.
  BYTE data[64] = {};
  const BYTE* hatch = kXlHatchRows[brush->patternId - 1];
  for (int row = 0; row < 8; ++row)
    for (int x = 0; x < 8; ++x)
      if (hatch[row] & (0x80 >> x)) {
        // The lowest bit of pixel x, which makes its index 1. At 4 bits, x = 1 gives bit 7, so
        // byte 0 gets 0x01. Eight pixels fill exactly `bits` bytes, hence the row step below.
        const int bit = x * bits + bits - 1;
        data[row * bits + bit / 8] |= BYTE(0x80 >> (bit % 8));
      }
  XlReadRastPattern(stream, 8, uint32_t(8 * bits));
  XlWriteEmbeddedData(stream, data, uint32_t(8 * bits));
  XlEndRastPattern(stream);
  return TRUE;
}

// TRUE means the operators were issued; a refused flush shows only in the stream's errorState.
BOOL DownloadXlPattern(XlStream* stream, const XlBrush* brush, BYTE rop3) {
  if (brush == nullptr) return FALSE;
  if (brush->paletteCount != 0) {
    // `greys` holds 256 entries, so a larger or negative count is refused before the palette is
    // read.
    if (brush->paletteCount < 1 || brush->paletteCount > 256) return FALSE;
    BYTE greys[256];
    PaletteGreys(brush, brush->paletteCount, false, greys);
    XlSetColorSpacePalette(stream, greys, uint16_t(brush->paletteCount));
  }
  const int scale = rop3 == 0xF0 ? 4 : 1;
  XlBeginRastPattern(stream, brush->paletteCount != 0 ? kIndexed : kDirect, BYTE(brush->colorDepth),
                     uint16_t(brush->width), uint16_t(brush->height), uint16_t(brush->width * scale),
                     uint16_t(brush->height * scale), int16_t(brush->patternId));
  XlReadRastPattern(stream, uint16_t(brush->height), uint32_t(brush->dataSize));
  XlWriteEmbeddedData(stream, XlBrushRows(brush), uint32_t(brush->dataSize));
  XlEndRastPattern(stream);
  return TRUE;
}

}  // namespace kodoxl
