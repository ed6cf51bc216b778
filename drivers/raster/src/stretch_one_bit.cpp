#include "stretch_one_bit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx71xpgd {

namespace {

// A run of one page byte's pixels showing consecutive source pixels: the source byte holding the
// first (`at`) and, when `next` is 1, the one after it, as 16 bits shifted right by `right` onto
// the page byte's bits, `mask` the run's bits. Only the bytes of the pixels shown are read.
struct Run {
  int64_t at;
  BYTE right, mask, next;
};

// The run of `mask`'s bits of page byte `byte`, page pixel x showing source pixel x + shift.
Run RunOf(LONG byte, int64_t shift, BYTE mask) {
  int first = 0, last = 7;
  while (!(mask & (0x80 >> first))) ++first;
  while (!(mask & (0x80 >> last))) --last;
  const int64_t p = int64_t(byte) * 8 + shift;  // the source pixel of the byte's first bit
  const int64_t at = (p + first) / 8;
  return {at, BYTE(8 - int(p - at * 8)), mask, BYTE((p + last) / 8 != at ? 1 : 0)};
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
  // The runs of each page byte in turn (how many each has, and its bits written), laid out once
  // for all rows.
  const LONG firstByte = window.left / 8, lastByte = (window.right - 1) / 8;
  const std::size_t bytes = std::size_t(lastByte - firstByte + 1);
  std::vector<BYTE> runsOf(bytes, 0), written(bytes, 0);
  std::vector<Run> runs;
  runs.reserve(bytes * 2);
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
      ++runsOf[std::size_t(runByte - firstByte)];
    }
    runMask |= BYTE(0x80u >> (x % 8));
    written[std::size_t(runByte - firstByte)] |= BYTE(0x80u >> (x % 8));
  }
  endRun();
  std::size_t first = 0, last = bytes;  // the bytes written, [first, last)
  while (first < last && written[first] == 0) ++first;
  while (last > first && written[last - 1] == 0) --last;
  if (first == last) return;
  const Run* firstRun = runs.data();
  // Pixels shown in one stretch (the usual case): only the bytes at its two ends written in part.
  const bool oneStretch = std::all_of(written.begin() + std::ptrdiff_t(first) + 1,
                                      written.begin() + std::ptrdiff_t(last) - 1, [](BYTE w) { return w == 0xFF; });

  // A row's bytes assembled eight pixels at a time, in ink; a source row shown again (a page
  // enlarged) is copied from the row before.
  std::vector<BYTE> assembled(bytes);
  int64_t assembledRow = -1;
  for (LONG y = window.top; y < window.bottom; ++y) {
    const int64_t row = sourceRow(y);
    if (row < 0 || row >= source.count) continue;
    if (row != assembledRow) {
      const BYTE* line = source.bits + row * source.stride;
      const Run* run = firstRun;
      for (std::size_t b = first; b < last; ++b) {
        unsigned bits = 0;
        for (const Run* end = run + runsOf[b]; run != end; ++run) {
          const unsigned pair = unsigned(line[run->at]) << 8 | (line[run->at + run->next] & (0u - run->next));
          bits |= (pair >> run->right) & run->mask;
        }
        assembled[b] = BYTE((bits & ink.of1) | (~bits & ink.of0));
      }
      assembledRow = row;
    }
    BYTE* page = static_cast<BYTE*>(target.bmBits) + std::ptrdiff_t(y) * target.bmWidthBytes + firstByte;
    const auto put = [&](std::size_t b) { page[b] = BYTE((assembled[b] & written[b]) | (page[b] & ~written[b])); };
    if (!oneStretch) {
      for (std::size_t b = first; b < last; ++b) put(b);
      continue;
    }
    std::size_t from = first, to = last;
    if (written[from] != 0xFF) put(from++);
    if (to > from && written[to - 1] != 0xFF) put(--to);
    if (to > from) std::memcpy(page + from, assembled.data() + from, to - from);
  }
}

}  // namespace qx71xpgd
