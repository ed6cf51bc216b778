/*
 * Stateless conversions and a rectangle test for the drawing entries.
 */
#include "blit_helpers.h"

#include <algorithm>
#include <array>

namespace qx71xpgd {

ROP4 MixToRop4(MIX mix) {
  static constexpr std::array<BYTE, 16> kRop3OfMix = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                                      0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};
  // Both halves use the same table: mix 0x0D0D picks entry 13 twice and gives 0xF0F0, while 0x010D
  // gives 0x00F0.
  return ROP4(kRop3OfMix[(mix >> 8) & 0xF]) << 8 | kRop3OfMix[mix & 0xF];
}

bool IntersectRectl(RECTL& a, const RECTL& b) {
  // Passing one rectangle as both arguments leaves it as it is and only tests it for emptiness.
  if (&a != &b) {
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
  }
  // Right and bottom are exclusive, so rectangles that merely touch do not intersect.
  return a.left < a.right && a.top < a.bottom;
}

ULONG BitmapFormatToBpp(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
    case BMF_4RLE:
      return 4;
    case BMF_8BPP:
    case BMF_8RLE:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

}  // namespace qx71xpgd
