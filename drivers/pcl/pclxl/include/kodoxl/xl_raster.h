#pragma once

// kodoxl's images: the engine's bitmaps reduced to grey bytes (or kept as palette indices), sent
// as one row when all rows are equal, and run-length encoded when that is shorter.
#include <cstdint>
#include <vector>

#include "kodoxl/xl_page.h"
#include "kodoxl/xl_stream.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// Encodes `rows` rows of `rowLength` bytes, each on its own, in the PCL XL run-length form: a
// control byte c of 0 to 127 is followed by c + 1 literal bytes, one of 129 to 255 by a byte that
// repeats 257 - c times. The result stays below `limit` bytes (the output holds at least that
// many) when there are rows; -1 when it would not, and the caller sends the rows as they are.
int32_t CompressXlRle(const BYTE* data, BYTE* output, uint32_t limit, uint32_t rowLength, uint32_t rows);

// The rows of a source region as an image takes them.
struct XlImageRows {
  BYTE colorMapping = 0;   // 0 direct grey, 1 indexed
  BYTE colorDepth = 0;     // 0 (1 bit), 1 (4 bits), 2 (8 bits)
  uint16_t width = 0;      // source pixels a row
  uint16_t rows = 0;       // 1 when all rows of the region were equal
  uint32_t rowLength = 0;  // bytes a row, padded to a multiple of 4
  std::vector<BYTE> data;  // rows x rowLength
};
// Reads the region of the source (left, top, right, bottom), clipped to the bitmap; upward from its
// last row when `bottomUp`. 16-bit pixels go through the translation to a colour and then grey,
// 24- and 32-bit pixels are grey of their blue, green and red bytes. False for a format it does not
// take or when memory runs out; an empty region gives no rows.
bool ReadXlImageRows(SURFOBJ* source, XLATEOBJ* translation, RECTL region, bool bottomUp, XlImageRows& image);

// The greys of the palette an indexed image is sent with: the translation's table, else the
// source palette it names; empty without either.
std::vector<BYTE> XlImagePaletteGreys(XLATEOBJ* translation);

// Draws the source region into the target rectangle as an image at the target's smaller corner.
// A region outside the bitmap is clipped to it; an empty one sends nothing. FALSE for a source
// format it does not take or when memory runs out (nothing written then).
BOOL WriteXlImage(XlStream* stream, SURFOBJ* source, XLATEOBJ* translation, const RECTL& target, const RECTL& region);

// A bitmap drawn into the target rectangle on an unbanded page: the clip of the call, then the
// image of the given source rectangle (`stretch`) or of the target's size from `sourcePoint`.
BOOL DrawXlImage(XlStream* stream, XlPageState& state, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                 const RECTL& target, POINTL sourcePoint, const RECTL* sourceRect, bool stretch);
// The same on a banded page: the target moved to the band's place (the band top taken down to a
// multiple of 1100); a complex clip draws the part of the image under each of its rectangles,
// any other clip is set as the printer's clip and the image drawn once. FALSE when a piece cannot
// be drawn.
BOOL DrawXlImageBanded(XlStream* stream, XlPageState& state, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                       const RECTL& target, POINTL sourcePoint, const RECTL* sourceRect, bool stretch, LONG bandTop);

}  // namespace kodoxl
