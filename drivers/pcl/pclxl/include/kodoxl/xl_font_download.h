#pragma once

// The downloads of kodoxl's soft fonts: the font headers of outline fonts (the TrueType tables a
// downloaded font keeps) and of bitmap fonts, their characters, and glyphs sent as images.
#include <cstdint>

#include "kodoxl/xl_soft_font.h"
#include "kodoxl/xl_stream.h"
#include "pclcommon/truetype.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// BeginFontHeader with the slot's rebuilt name; ReadFontHeader blocks of the descriptor (scaling
// technology 1), the "GT" segment with the kept tables' directory and data (blocks of at most
// 32768 bytes) and the null segment; EndFontHeader. False, with nothing written, when the kept
// tables of the face at `directory` cannot be read from the image.
bool WriteXlOutlineFontHeader(XlStream* stream, XlSoftFontSlot& slot, const pcl::TrueTypeImage& image,
                              uint32_t directory);
// The header of a bitmap font at the job's resolution (scaling technology 254).
void WriteXlBitmapFontHeader(XlStream* stream, XlSoftFontSlot& slot, int32_t resolution);

// BeginChar with the slot's rebuilt name, and EndChar.
void XlBeginChar(XlStream* stream, XlSoftFontSlot& slot);
void XlEndChar(XlStream* stream);

// An outline character under `code` from glyph `glyphId` of the face, then a composite glyph's
// components, each under its own glyph index; the walk stops at a component that cannot be found.
// False when the glyph itself cannot be located (nothing written).
bool WriteXlOutlineChar(XlStream* stream, const pcl::TrueTypeImage& image, uint32_t directory, uint16_t code,
                        uint32_t glyphId);
// A bitmap character under `code` from the engine's glyph bitmap; false (nothing written) for a
// glyph of no width or height.
bool WriteXlBitmapChar(XlStream* stream, uint16_t code, const GLYPHBITS* glyph);

// A glyph as a one-bit image with its origin at (x, y) plus the glyph's own origin; false (nothing
// written) for a glyph of no width or height.
bool WriteXlGlyphImage(XlStream* stream, const GLYPHBITS* glyph, LONG x, LONG y);

}  // namespace kodoxl
