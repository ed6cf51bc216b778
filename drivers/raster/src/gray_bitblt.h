#pragma once

// The row engine: a bit-aligned ternary raster operation of a one-bit source and a brush onto
// the one-bit page, colours reduced to the halftone patterns of `table`, anchored to the page.
#include "blit_records.h"
#include "halftone.h"
#include "pdev.h"

namespace qx71xpgd {

// `rop` carries the ROP3 in bits 16-23. The point (dx, dy) goes through the sheet's placement
// of `page`; the span is cut to the page bitmap and the source. Nothing is kept between calls.
void GrayBitBlt(const PageRecord& page, const BlitTarget& target, LONG dx, LONG dy, LONG sx, LONG sy, LONG width,
                LONG height, const BlitSource* source, ULONG rop, const BlitBrush* brush, const BlitColours& colours,
                const HalftoneTable& table);

}  // namespace qx71xpgd
