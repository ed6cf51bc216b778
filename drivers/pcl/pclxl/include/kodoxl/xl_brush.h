#pragma once

// kodoxl's brushes: colours as grey levels, GDI mixes as ROP3 codes, the six hatch patterns, and
// the realized brush record (XlBrush) with the pattern downloads made from it. Everything prints
// in the grey colour space.
#include <cstdint>

#include "kodoxl/xl_page.h"
#include "kodoxl/xl_stream.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// The grey level (3 x r + 6 x g + b) div 10.
inline constexpr BYTE XlGrey(BYTE red, BYTE green, BYTE blue) { return BYTE((3 * red + 6 * green + blue) / 10); }
// The grey of an engine colour 0x00BBGGRR.
inline constexpr BYTE XlGreyOfColor(ULONG color) { return XlGrey(BYTE(color), BYTE(color >> 8), BYTE(color >> 16)); }

// The ROP3 of the pattern operation with the mix's truth table: the low byte from the mix's low
// byte, the second from its second byte; copy pen (13) is 0xF0.
uint16_t MixToRop3(ULONG mix);

// The hatch patterns of styles 0 to 5 (pattern ids 1 to 6): 8 x 8 pixels, one byte a row from the
// top, most significant bit leftmost; a 0 bit is a hatch line.
inline constexpr int kXlHatchCount = 6;
inline constexpr BYTE kXlHatchRows[kXlHatchCount][8] = {
    {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // horizontal
    {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},  // vertical
    {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE},  // forward diagonal
    {0xFC, 0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x3F, 0x7E},  // backward diagonal
    {0x00, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F},  // cross
    {0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E},  // diagonal cross
};
inline constexpr int32_t kXlOtherPatternId = 10;

// A realized brush: this header, at kXlBrushRowsOffset the pattern rows (dataSize bytes), then the
// palette (paletteCount entries of red, green, blue and a fourth byte) at paletteOffset.
struct XlBrush {
  int32_t width, height;  // pattern size in pixels
  int32_t colorDepth;     // 0 (1 bit), 1 (4 bits) or 2 (8 bits)
  int32_t bitmapFlags;
  int32_t dataSize;  // 0 for a hatch
  int32_t paletteCount;
  int32_t paletteOffset;  // dataSize + kXlBrushRowsOffset
  int32_t patternId;      // 1 to 6 for the hatches, else kXlOtherPatternId
};
static_assert(sizeof(XlBrush) == 32);
inline constexpr int32_t kXlBrushRowsOffset = 33;

inline const BYTE* XlBrushRows(const XlBrush* brush) {
  return reinterpret_cast<const BYTE*>(brush) + kXlBrushRowsOffset;
}
inline const BYTE* XlBrushPalette(const XlBrush* brush) {
  return reinterpret_cast<const BYTE*>(brush) + brush->paletteOffset;
}

// Makes the brush's realization from its pattern surface and colour translation (the work of
// DrvRealizeBrush once the device context is checked). A solid brush needs none (TRUE); an
// unsupported pattern format clears the realization (FALSE).
BOOL RealizeXlBrush(BRUSHOBJ* brush, SURFOBJ* pattern, XLATEOBJ* translation, ULONG hatch);

// A hatch brush's pattern as the session pattern of its id (destination 32 x 32 for ROP3 0xF0,
// else 8 x 8), its palette's greys in reverse order. FALSE for a colour depth it cannot have.
BOOL WriteXlHatchPattern(XlStream* stream, XlBrush* brush, BYTE rop3);
// Any other pattern brush downloaded under its id (destination x 4 for ROP3 0xF0), its palette's
// greys in their own order. FALSE for a palette of more than 256 entries.
BOOL DownloadXlPattern(XlStream* stream, const XlBrush* brush, BYTE rop3);

// The page's colour state kept with the device context: whether the grey colour space is set on
// this sheet, and the last solid colour.
struct XlSheetColor {
  BYTE& greySpaceSet;
  int32_t& lastSolidColor;
};

// A solid brush of an engine colour: the grey colour space once a sheet, the grey level when it
// differs from the one in force.
void SetXlSolidBrush(XlStream* stream, XlPageState& state, XlSheetColor sheet, ULONG color);
// The brush source: none, a solid colour, or the brush's realized pattern downloaded and selected.
// FALSE for a pattern brush without a realization or one that cannot be sent.
BOOL SetXlBrush(XlStream* stream, XlPageState& state, XlSheetColor sheet, BRUSHOBJ* brush, BYTE rop3);
// The pen source: none, the grey of a solid colour, or the brush's pattern.
BOOL SetXlPen(XlStream* stream, BRUSHOBJ* brush, BYTE rop3);
// The line's dash, join, cap, miter limit and width (geometric lines), or its width and style
// (cosmetic lines).
void SetXlLineAttributes(XlStream* stream, const LINEATTRS* attributes, XFORMOBJ* transform);

}  // namespace kodoxl
