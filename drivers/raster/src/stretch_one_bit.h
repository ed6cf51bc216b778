#pragma once

// One-bit sources copied onto the page as bits: where each of a source's two entries prints
// black, or white, in every cell of the halftone screen, a source copy (ROP3 0xCC) moves the
// source's bits themselves, runs of them a byte at a time, in place of a gray and a threshold
// comparison a pixel. The rendered bands of a black-and-white page go this way.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "blit_records.h"
#include "halftone.h"

namespace qx71xpgd {

// The page bits each source bit value prints: 0xFF white, 0x00 black.
struct OneBitInk {
  BYTE of0 = 0, of1 = 0xFF;
};

// The ink of a one-bit source whose entries have the grays `gray0` and `gray1` (0..255), or none
// when either gray is halftoned (at least the table's least threshold and below its greatest).
std::optional<OneBitInk> OneBitInkOf(int gray0, int gray1, const HalftoneTable& table);

// Stored source rows, `stride` bytes apart, `rowPixels` pixels each.
struct OneBitRows {
  const BYTE* bits = nullptr;
  int64_t stride = 0, count = 0, rowPixels = 0;
};

// Writes the page pixels of `window` (on the target): window column i shows source pixel
// pixels[column[i]] (`column` not decreasing), page row y the stored row sourceRow(y). Pixels
// off the source's rows or row ends keep the page.
void CopyOneBitRows(const BlitTarget& target, const RECTL& window, std::span<const int32_t> column,
                    std::span<const int64_t> pixels, const std::function<int64_t(LONG)>& sourceRow,
                    const OneBitRows& source, OneBitInk ink);

}  // namespace qx71xpgd
