#pragma once

// A rectangle of a 1, 4, 8, 16, 24 or 32 bits a pixel bitmap made a one-bit image of any size:
// each output pixel takes one source pixel (integer steps, no averaging), its grey is compared
// with an ordered-dither threshold matrix anchored to page coordinates, and a grey below its
// cell's threshold prints black. A one-bit source whose two colours print black or white in every
// cell is scaled by its bits alone, to the same image.
#include <cstdint>
#include <span>

#include "platform/types.h"

namespace kodo5e {

// The dither thresholds of one device context, rebuilt before every use (gray_patterns.h): width
// x width cells (12 or 16) in row order, each in 1..254.
struct ThresholdMatrix {
  int32_t width = 16;
  BYTE thresholds[256] = {};
};

// The one-bit target: rows of stride bytes, the most significant bit leftmost, a 1 bit black.
struct MonoImage {
  int32_t width;
  int32_t height;
  int32_t stride;
};

// Writes destWidth x destHeight pixels from column 0 and row 0 of `output` (image.height rows of
// image.stride bytes), stretched from the source rectangle. destLeft and destTop are page
// coordinates and only set the matrix phase. srcLeft and srcTop count pixels and rows in the
// source's memory order (from the bottom for a bottom-up source). `description` is a 40-byte
// information header with, for 8 bits or fewer, a colour table of 2^bits RGB entries; `pixels`
// holds the source rows, each padded to 4 bytes. The source rectangle is clipped to the bitmap, so
// nothing outside it is read; bits beyond destWidth keep their content. False, with the output
// untouched, when an extent is 0 or the input does not describe a bitmap that fits its buffers.
bool StretchHalftoneBitmap(const ThresholdMatrix& matrix, const MonoImage& image, LONG destLeft, LONG destTop,
                           LONG destWidth, LONG destHeight, LONG srcLeft, LONG srcTop, LONG srcWidth, LONG srcHeight,
                           std::span<const BYTE> pixels, std::span<const BYTE> description, BYTE* output);

}  // namespace kodo5e
