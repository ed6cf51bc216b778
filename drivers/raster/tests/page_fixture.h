#pragma once

// A one-bit page for the row and stretch engines' tests: a zeroed page record over a bitmap,
// white unless filled, and the default screen's table.
#include <cstddef>
#include <vector>

#include "blit_records.h"
#include "driverrecord/stored_records.h"
#include "halftone.h"
#include "pdev.h"

namespace qx71xpgd {

inline constexpr ULONG kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr ULONG Rop(BYTE rop3) { return ULONG(rop3) << 16; }

struct Page {
  PageRecord record{};
  std::vector<BYTE> bits;
  BlitTarget target{};

  Page(LONG width, LONG height, LONG dpi, BYTE fill = 0xFF) {
    record.BitmapWidth = width;
    record.BitmapHeight = height;
    record.RowBytes = width / 8;
    record.Resolution = dpi;
    bits.assign(std::size_t(width / 8) * height, fill);
    target = {0, width, height, width / 8, 1, 1, bits.data()};
  }
  bool White(LONG x, LONG y) const { return bits[y * target.bmWidthBytes + x / 8] & (0x80 >> (x % 8)); }
};

inline BlitColours Colours(ULONG foreground, ULONG background) {
  return {0, 0, foreground, background, foreground, background};
}

// The threshold the stretch compares a page pixel's gray with: its cell of the default matrix.
inline int Cell(LONG x, LONG y) {
  const auto& d = driverrecord::BuiltInDitherDefinition();
  const int w = d.MatrixWidth, h = d.CellCount / w;
  return d.ToneCurve[d.CellRanks[(y % h) * w + x % w]];
}

inline const HalftoneTable& DefaultTable() {
  static const auto table = BuildHalftoneTable(driverrecord::BuiltInDitherDefinition());
  return *table;
}

}  // namespace qx71xpgd
