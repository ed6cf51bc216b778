#pragma once

// The stretch engine: a source of 1, 4, 8, 16, 24 or 32 bits per pixel, or RLE8/RLE4, scaled to
// a destination rectangle of the page, each pixel's gray compared with the threshold matrix of
// the halftone screen and each destination byte combined with the page by a ternary raster
// operation. Everything it needs lives in the call, so PDEVs on several threads never meet.
#include <cstddef>

#include "blit_records.h"
#include "halftone.h"
#include "pdev.h"
#include "platform/bitmap.h"

namespace qx71xpgd {

// The stretch header: a device-independent bitmap's information header whose width field
// carries the source's bytes per row (its pixel width comes from the source rectangle).
// Compression BI_RGB, BI_RLE8 or BI_RLE4; the image size bounds a compressed source's bytes;
// colours used counts the palette's entries (0: all the depth allows).
using StretchHeader = BITMAPINFOHEADER;
static_assert(sizeof(StretchHeader) == 40 && offsetof(StretchHeader, biPlanes) == 12 &&
              offsetof(StretchHeader, biCompression) == 16 && offsetof(StretchHeader, biClrUsed) == 32);

// Draws source rows sy.. (counted from the start of `bits`) and pixels sx.. of a sw x sh
// rectangle onto dw x dh pixels at (dx, dy), cut to `clip` and the page. A negative dh or a
// negative header height writes destination rows top to bottom (dy then the bottom edge for a
// negative dh), else bottom to top, so both row orders come out upright. `rop` carries the ROP3
// in bits 16-23; the pattern is the halftone of `brush`'s colour, white without one.
// `colours->TextMode` keeps the page under the 0 bits of a one-bit source. `palette` has
// biClrUsed entries (0x00BBGGRR); without one a one-bit source is black and white and deeper
// ones a gray ramp. Returns -1 when nothing can be drawn (unknown depth or compression, an
// empty or mirrored rectangle), else 0.
LONG StretchDIB(const BlitTarget& target, const PageRecord& page, LONG dx, LONG dy, LONG dw, LONG dh, LONG sx, LONG sy,
                LONG sw, LONG sh, const void* bits, const StretchHeader& header, ULONG rop, const BlitBrush* brush,
                const BlitColours* colours, const RECTL& clip, const ULONG* palette, const HalftoneTable& table);

}  // namespace qx71xpgd
