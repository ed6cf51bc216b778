// The row engine over half an A4 page at 600 dpi (4992 x 3520, 1 bit): a solid gray fill, a
// hatch and a one-bit source copied with a 3-pixel shift, beside a plain loop that thresholds
// the same area's gray pixels against the 16 x 16 matrix, the least any halftoner pays.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "driverrecord/stored_records.h"
#include "gray_bitblt.h"
#include "halftone.h"

namespace {

using namespace qx71xpgd;

constexpr LONG kWidth = 4992, kHeight = 3520, kRowBytes = kWidth / 8;

struct HalfPage {
  PageRecord record{};
  std::vector<BYTE> bits = std::vector<BYTE>(std::size_t(kRowBytes) * kHeight, 0xFF);
  BlitTarget target{0, kWidth, kHeight, kRowBytes, 1, 1, bits.data()};
  HalfPage() {
    record.BitmapWidth = kWidth;
    record.BitmapHeight = kHeight;
    record.Resolution = 600;
  }
};

const HalftoneTable& Table() {
  static const auto table = BuildHalftoneTable(driverrecord::BuiltInDitherDefinition());
  return *table;
}

void Report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);  // pixels
}

// A fill of the whole area with `brush` (ROP3 0xF0).
void Fill(benchmark::State& state, const BlitBrush& brush) {
  HalfPage page;
  const BlitColours colours{0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0};
  for (auto _ : state) {
    GrayBitBlt(page.record, page.target, 0, 0, 0, 0, kWidth, kHeight, nullptr, 0xF00000, &brush, colours, Table());
    benchmark::DoNotOptimize(page.bits.data());
  }
  Report(state);
}

void BM_SolidGrayFill(benchmark::State& state) { Fill(state, {kBrushSolid, 0x808080, 0, nullptr}); }
BENCHMARK(BM_SolidGrayFill)->Unit(benchmark::kMillisecond);

void BM_HatchFill(benchmark::State& state) { Fill(state, {kBrushHatch, 0x000000, 5, nullptr}); }
BENCHMARK(BM_HatchFill)->Unit(benchmark::kMillisecond);

void BM_ShiftedSourceCopy(benchmark::State& state) {
  HalfPage page;
  std::vector<BYTE> sourceBits(page.bits.size());
  std::mt19937 random(1);
  for (auto& b : sourceBits) b = BYTE(random());
  const BlitSource source{0, kWidth, kHeight, kRowBytes, 1, 1, sourceBits.data()};
  const BlitColours colours{0, 0, 0xFFFFFF, 0, 0xFFFFFF, 0};
  for (auto _ : state) {
    GrayBitBlt(page.record, page.target, 2, 0, 5, 0, kWidth - 5, kHeight, &source, 0xCC0000, nullptr, colours, Table());
    benchmark::DoNotOptimize(page.bits.data());
  }
  Report(state);
}
BENCHMARK(BM_ShiftedSourceCopy)->Unit(benchmark::kMillisecond);

// The floor: gray pixels already in place, each compared with its matrix cell.
void BM_PlainThreshold(benchmark::State& state) {
  HalfPage page;
  std::vector<BYTE> gray(std::size_t(kWidth) * kHeight);
  std::mt19937 random(2);
  for (auto& g : gray) g = BYTE(random());
  const auto& matrix = Table().Matrix;
  for (auto _ : state) {
    for (LONG y = 0; y < kHeight; ++y) {
      const BYTE* in = &gray[std::size_t(y) * kWidth];
      const BYTE* cells = &matrix[(y % 16) * 16];
      BYTE* out = &page.bits[std::size_t(y) * kRowBytes];
      for (LONG k = 0; k < kRowBytes; ++k) {
        BYTE b = 0;
        for (int i = 0; i < 8; ++i) b = BYTE(b << 1 | (cells[(k * 8 + i) % 16] <= in[k * 8 + i]));
        out[k] = b;
      }
    }
    benchmark::DoNotOptimize(page.bits.data());
  }
  Report(state);
}
BENCHMARK(BM_PlainThreshold)->Unit(benchmark::kMillisecond);

}  // namespace
