/*
 * Turns a dither definition's cell ranks into thresholds through its tone curve, then renders each
 * gray level as rows of 24 pixels by comparing those thresholds with the level.
 */
#include "halftone.h"

namespace qx71xpgd {

std::shared_ptr<const HalftoneTable> BuildHalftoneTable(const driverrecord::DitherDefinition& given) {
  const auto& dither = driverrecord::IsUsableDither(given) ? given : driverrecord::BuiltInDitherDefinition();
  auto table = std::make_shared<HalftoneTable>();
  const int n = dither.CellCount, w = dither.MatrixWidth, h = n / w;
  table->MatrixWidth = w;
  table->MatrixHeight = h;
  for (int i = 0; i < n; ++i) table->Matrix[i] = dither.ToneCurve[dither.CellRanks[i]];
  // A pattern row is the last 24 bits of the matrix row repeated to at least 24 bits.
  const int length = w * ((w + 23) / w);
  for (int level = 0; level < kGrayLevels; ++level) {
    // Runs from 0 to 254, so a cell with threshold 255 stays black even at the top level.
    const int threshold = 2 * level;
    for (int r = 0; r < kHalftoneRows; ++r) {
      const BYTE* cells = &table->Matrix[(r % h) * w];
      HalftoneRow& row = table->Levels[level][r];
      for (int j = 0; j < 24; ++j) {
        // For a width of 10 the length is 30, so column j reads cell (6 + j) % 10.
        if (cells[(length - 24 + j) % w] <= threshold) row[j / 8] |= BYTE(0x80 >> (j % 8));
      }
    }
  }
  return table;
}

}  // namespace qx71xpgd
