#pragma once

// The halftone screen: a DitherDefinition's threshold matrix turned into 128 gray levels, each a
// 24 x 16 pixel pattern (1 white), and the gray level of a colour. A built table never changes,
// so the PDEVs and threads that share one cannot disturb each other.
#include <array>
#include <memory>

#include "driverrecord/stored_records.h"
#include "platformgdi/ddi.h"

namespace qx71xpgd {

inline constexpr int kGrayLevels = 128;
inline constexpr int kHalftoneRows = 16;
using HalftoneRow = std::array<BYTE, 3>;  // 24 pixels, most significant bit first

struct HalftoneTable {
  int MatrixWidth = 0, MatrixHeight = 0;
  std::array<BYTE, 256> Matrix{};  // thresholds, row by row
  std::array<std::array<HalftoneRow, kHalftoneRows>, kGrayLevels> Levels{};
};

// An unusable definition gives the built-in screen's table. Matrices of other than 16 rows are
// read modulo their rows.
std::shared_ptr<const HalftoneTable> BuildHalftoneTable(const driverrecord::DitherDefinition& dither);

// Gray 0..255 of 0x00BBGGRR, and its pattern level 0..127.
inline int GrayOfColour(ULONG colour) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return (3 * r + 6 * g + b + 5) / 10;
}
inline int LevelOfColour(ULONG colour) { return GrayOfColour(colour) / 2; }

}  // namespace qx71xpgd
