// The rows of an A4 sheet at 600 dpi (4992 x 7040, text-like content) built for the PJL library:
// unshifted and with a mirrored back side moved by a binding margin, beside a plain copy of the
// same bytes, the least any hand-off costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "driverrecord/settings.h"
#include "geometry.h"
#include "handoff.h"
#include "paper_table.h"

namespace {

using namespace qx71xpgd;

struct Sheet {
  Pdev* pdev = nullptr;
  std::vector<BYTE> bitmap;

  // The order matters: the record, papers and resolution are in place before the geometry is
  // computed, and the bitmap is sized from the result. Fields not set here stay zero from calloc.
  Sheet() {
    pdev = static_cast<Pdev*>(std::calloc(1, sizeof(Pdev)));
    driverrecord::InitDefaultPrinterData(pdev->Resolved.Record, u"missing.ini", false);
    pdev->PaperCount = BuildPaperTable({}, pdev->Papers);
    pdev->Resolved.PaperIndex = driverrecord::kA4PaperIndex;
    pdev->Resolved.PaperCode = driverrecord::kA4PaperCode;
    pdev->Page.Resolution = 600;
    ComputePageGeometry(*pdev);
    bitmap.assign(pdev->BitmapBytes, 0xFF);
    // The fixed seed gives every Sheet the same pixels, so the runs compare like with like.
    std::mt19937 random(7);
    for (LONG top = 200; top + 60 < pdev->SurfaceHeight - 400; top += 100)
      for (LONG x = 200; x < pdev->SurfaceWidth - 600;) {
        // A word is 40 to 339 pixels wide and starts more than 600 short of the right edge, so it
        // stays inside its row. Set bits are white; about two in three are cleared, leftmost pixel
        // in the high bit: x + i = 203 clears 0x10 of byte 25.
        const LONG word = 40 + static_cast<LONG>(random() % 300);
        for (LONG y = top; y < top + 50; ++y)
          for (LONG i = 0; i < word; ++i)
            if (random() % 3 != 0)
              bitmap[std::size_t(y) * pdev->Stride + std::size_t(x + i) / 8] &= BYTE(~(0x80 >> ((x + i) % 8)));
        x += word + 40;
      }
    // Borrowed from the vector, which must not be resized after this.
    pdev->PageBitmap = bitmap.data();
  }
  ~Sheet() { std::free(pdev); }
};

void AppendRows(benchmark::State& state) {
  Sheet sheet;
  if (state.range(0) != 0) {
    sheet.pdev->BackSide = 1;
    sheet.pdev->BackFlip = 1;
    sheet.pdev->Shift[3] = 236;
  }
  std::vector<BYTE> out;
  for (auto _ : state) {
    // Clearing keeps the capacity, so later iterations reuse the memory already allocated.
    out.clear();
    AppendPageRows(*sheet.pdev, out, sheet.bitmap.data(), sheet.pdev->Stride);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(sheet.bitmap.size()));
}
BENCHMARK(AppendRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PlainCopy(benchmark::State& state) {
  Sheet sheet;
  std::vector<BYTE> out;
  for (auto _ : state) {
    out.clear();
    out.insert(out.end(), sheet.bitmap.begin(), sheet.bitmap.end());
    benchmark::DoNotOptimize(out.data());
  }
  // Counted from the sheet's bytes as in AppendRows, so the two rates compare directly.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(sheet.bitmap.size()));
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace
