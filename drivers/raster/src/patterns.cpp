/*
 * Makes the six hatches once, on first use, and widens 16 x 16 patterns across while keeping 16
 * rows, so vertical repetition is left to the caller.
 */
#include "patterns.h"

#include <algorithm>

namespace qx71xpgd {
namespace {

Pattern16 FromRows(const std::array<USHORT, 16>& rows) {
  Pattern16 p{};
  for (int r = 0; r < 16; ++r) {
    p[2 * r] = BYTE(rows[r] >> 8);
    p[2 * r + 1] = BYTE(rows[r]);
  }
  return p;
}

std::array<Pattern16, 6> MakeHatches() {
  std::array<std::array<USHORT, 16>, 6> rows{};
  for (int r = 0; r < 16; ++r) {
    const auto clear = [](int pixel) { return USHORT(0x8000u >> pixel); };
    rows[0][r] = r == 15 ? 0x0000 : 0xFFFF;
    rows[1][r] = 0xFFFE;
    rows[2][r] = USHORT(0xFFFF & ~clear(r));
    rows[3][r] = USHORT(0xFFFF & ~clear(15 - r));
    rows[4][r] = r == 15 ? 0x0000 : 0xFFFE;
    // The remainder keeps row 0 from shifting by 16: it clears pixel 0 alone, while row 3 clears 3
    // and 13.
    rows[5][r] = USHORT(0xFFFF & ~clear(r) & ~clear((16 - r) % 16));
  }
  std::array<Pattern16, 6> hatches;
  std::transform(rows.begin(), rows.end(), hatches.begin(), FromRows);
  return hatches;
}

}  // namespace

// The index must be 0 to 5; it is not checked.
const Pattern16& BuiltInHatch(int index) {
  static const std::array<Pattern16, 6> hatches = MakeHatches();
  return hatches[index];
}

void ExpandPattern(const BYTE* pattern, int scale, ExpandedPattern& out) {
  // At 3, a row takes 48 pixels, 6 of its 8 bytes; the rest stay 0.
  scale = std::clamp(scale, 1, 3);
  for (int r = 0; r < 16; ++r) {
    auto& row = out[r];
    row.fill(0);
    for (int x = 0; x < 16; ++x) {
      if (!(pattern[2 * r + x / 8] & (0x80 >> (x % 8)))) continue;
      for (int i = 0; i < scale; ++i) {
        const int to = x * scale + i;
        row[to / 8] |= BYTE(0x80 >> (to % 8));
      }
    }
  }
}

}  // namespace qx71xpgd
