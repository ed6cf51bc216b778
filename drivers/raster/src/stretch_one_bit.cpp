#include "stretch_one_bit.h"

#include <algorithm>
#include <vector>

namespace qx71xpgd {

namespace {

// A run of one page byte's pixels showing consecutive source pixels: the source bytes holding
// them (`at`, and the next one when `two`), shifted right by `right` onto the page byte's bits
// (pair of bytes as 16 bits), `mask` the run's bits.
struct Run {
  int64_t at;
  int right;
  bool two;
  BYTE mask;
};

// The runs of one page byte, and all its bits that are written.
struct BytePlan {
  std::size_t firstRun = 0, runs = 0;
  BYTE written = 0;
};

// The run of `mask`'s bits of page byte `byte`, page pixel x showing source pixel x + shift;
// only the bytes of the pixels shown are read.
Run RunOf(LONG byte, int64_t shift, BYTE mask) {
  int first = 0, last = 7;
  while (!(mask & (0x80 >> first))) ++first;
  while (!(mask & (0x80 >> last))) --last;
  const int64_t p = int64_t(byte) * 8 + shift;  // the source pixel of the byte's first bit
  const int64_t at = (p + first) / 8;
  return {at, 8 - int(p - at * 8), (p + last) / 8 != at, mask};
}

}  // namespace

std::optional<OneBitInk> OneBitInkOf(int gray0, int gray1, const HalftoneTable& table) {
  const std::size_t cells = std::size_t(table.MatrixWidth) * std::size_t(table.MatrixHeight);
  if (table.MatrixWidth < 1 || table.MatrixHeight < 1 || cells > table.Matrix.size()) return std::nullopt;
  const auto range = std::minmax_element(table.Matrix.begin(), table.Matrix.begin() + cells);
  const int least = *range.first, greatest = *range.second;
  // White where the gray reaches the cell's threshold.
  const auto bits = [&](int gray) -> std::optional<BYTE> {
    if (gray >= greatest) return BYTE(0xFF);
    if (gray < least) return BYTE(0);
    return std::nullopt;
  };
  const auto of0 = bits(gray0), of1 = bits(gray1);
  if (!of0 || !of1) return std::nullopt;
  return OneBitInk{*of0, *of1};
}

void CopyOneBitRows(const BlitTarget& target, const RECTL& window, std::span<const int32_t> column,
                    std::span<const int64_t> pixels, const std::function<int64_t(LONG)>& sourceRow,
                    const OneBitRows& source, OneBitInk ink) {
  // The runs of each page byte, laid out once for all rows.
  const LONG firstByte = window.left / 8, lastByte = (window.right - 1) / 8;
  std::vector<BytePlan> plans(std::size_t(lastByte - firstByte + 1));
  std::vector<Run> runs;
  LONG runByte = -1;
  int64_t runShift = 0;
  BYTE runMask = 0;
  const auto endRun = [&] {
    if (runMask != 0) runs.push_back(RunOf(runByte, runShift, runMask));
    runMask = 0;
  };
  for (LONG x = window.left; x < window.right; ++x) {
    const int64_t p = pixels[std::size_t(column[std::size_t(x - window.left)])];
    if (p < 0 || p >= source.rowPixels) continue;  // keeps the page
    if (x / 8 != runByte || p - x != runShift) {
      endRun();
      runByte = x / 8;
      runShift = p - x;
      BytePlan& plan = plans[std::size_t(runByte - firstByte)];
      if (plan.runs == 0) plan.firstRun = runs.size();
      ++plan.runs;
    }
    runMask |= BYTE(0x80u >> (x % 8));
    plans[std::size_t(runByte - firstByte)].written |= BYTE(0x80u >> (x % 8));
  }
  endRun();

  for (LONG y = window.top; y < window.bottom; ++y) {
    const int64_t row = sourceRow(y);
    if (row < 0 || row >= source.count) continue;
    const BYTE* line = source.bits + row * source.stride;
    BYTE* page = static_cast<BYTE*>(target.bmBits) + std::ptrdiff_t(y) * target.bmWidthBytes;
    for (LONG byte = firstByte; byte <= lastByte; ++byte) {
      const BytePlan& plan = plans[std::size_t(byte - firstByte)];
      if (plan.written == 0) continue;
      unsigned bits = 0;
      for (std::size_t r = plan.firstRun; r < plan.firstRun + plan.runs; ++r) {
        const Run& run = runs[r];
        const unsigned pair = unsigned(line[run.at]) << 8 | (run.two ? line[run.at + 1] : 0u);
        bits |= (pair >> run.right) & run.mask;
      }
      const unsigned out = (bits & ink.of1) | (~bits & ink.of0);
      page[byte] = BYTE((out & plan.written) | (page[byte] & ~plan.written));
    }
  }
}

}  // namespace qx71xpgd
