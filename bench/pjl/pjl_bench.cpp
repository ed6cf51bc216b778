// An A4 page at 600 dpi (4960 x 7016, 1 bit) of text-like content: through XChgImage to the
// spool callback, beside libtiff's T.6 coder alone on the same bitmap, and the peak memory of
// one job.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

// Draws one synthetic page and feeds it to three measurements: XChgImage's speed, libtiff's speed
// on the same pixels, and the memory one whole job takes. A4Page builds the buffer on first use
// and keeps it, so each benchmark fetches it before its timed loop. CountBytes stands in for the
// spooler and adds to g_spooled, which the speed benchmark resets and reads.
constexpr int kWidth = 4960, kHeight = 7016;
// Rows are padded to 16 bits: 4960 dots make 310 words, or 620 bytes.
constexpr std::size_t kStride = ((kWidth + 15) / 16) * 2;

// The page buffer a driver hands over: records, bitmap header, rows of words on text lines.
const std::vector<BYTE>& A4Page() {
  static const std::vector<BYTE> buffer = [] {
    std::vector<BYTE> rows(kStride * kHeight, 0xFF);
    // The fixed seed draws the same page in each run, keeping results comparable.
    std::mt19937 random(7);
    for (int top = 300; top + 60 < kHeight - 300; top += 100)
      for (int x = 300; x < kWidth - 400;) {
        const int word = 40 + static_cast<int>(random() % 300);
        // Paper is 1 and ink is 0, so drawing clears bits, about two in three within a word.
        // Column 300 is byte 37, mask 0x08. A word starts before 4560 and is at most 339 dots
        // wide, so it stays inside the row.
        for (int y = top; y < top + 50; ++y)
          for (int i = 0; i < word; ++i)
            if (random() % 3 != 0) rows[y * kStride + (x + i) / 8] &= static_cast<BYTE>(~(0x80 >> ((x + i) % 8)));
        x += word + 40;
      }
    PAGEINFO info{};
    info.DevId = 208;
    PAGEHEADER header{};
    header.Length = static_cast<INT>(62 + rows.size());
    header.Resolution = 600;
    header.Width = kWidth;
    header.Height = kHeight;
    header.CopyNum = 1;
    std::vector<BYTE> page(PAGE_RECORDS_SIZE + rows.size());
    std::memcpy(page.data(), &info, sizeof info);
    std::memcpy(page.data() + 128, &header, sizeof header);
    // BM_LibtiffT6Alone reads the rows back from this same offset, so the two must change
    // together.
    std::memcpy(page.data() + PAGE_RECORDS_SIZE, rows.data(), rows.size());
    return page;
  }();
  return buffer;
}

std::size_t g_spooled = 0;
void CountBytes(LONG_PTR, const void*, DWORD size) { g_spooled += size; }

void BM_XChgImageA4(benchmark::State& state) {
  std::vector<BYTE> page = A4Page();
  InitializeImage(u"Benchmark", &CountBytes, 0);
  // The benchmark library may call this function several times with different iteration counts;
  // without the reset, earlier calls would inflate the bytes per page.
  g_spooled = 0;
  for (auto _ : state) {
    if (!XChgImage(page.data(), static_cast<DWORD>(page.size()))) state.SkipWithError("XChgImage failed");
  }
  // Ends the job before g_spooled is read, so anything spooled while closing is counted too.
  TerminateImage(nullptr);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["job bytes/page"] = static_cast<double>(g_spooled) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_XChgImageA4)->Unit(benchmark::kMillisecond)->UseRealTime();

// libtiff's T.6 coder alone, into a file, rows already white-is-zero.
void BM_LibtiffT6Alone(benchmark::State& state) {
  const std::vector<BYTE>& page = A4Page();
  const std::size_t scanline = (kWidth + 7) / 8;
  std::vector<BYTE> rows(scanline * kHeight);
  // Inverts each byte, since the page buffer has ink as 0 while MINISWHITE wants it as 1: blank
  // 0xFF becomes 0x00.
  for (int y = 0; y < kHeight; ++y)
    for (std::size_t i = 0; i < scanline; ++i)
      rows[y * scanline + i] = static_cast<BYTE>(~page[PAGE_RECORDS_SIZE + y * kStride + i]);
  const std::string file = "/tmp/bench_pjl_" + std::to_string(::getpid()) + ".tif";
  for (auto _ : state) {
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // One strip spans the whole page, so the single write to strip 0 codes all of it.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFWriteEncodedStrip(tiff, 0, rows.data(), static_cast<tmsize_t>(rows.size()));
    TIFFClose(tiff);
  }
  std::remove(file.c_str());
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibtiffT6Alone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The resident memory one job of one page adds at its peak (the page buffer itself excluded).
void BM_PeakMemoryPerJob(benchmark::State& state) {
  std::vector<BYTE> page = A4Page();
  double peak = 0;
  // The whole job, from initialising to terminating, runs inside the measured call, and the
  // highest rise of the five iterations is kept.
  for (auto _ : state)
    peak = std::max(peak, bench_common::PeakRiseMiB([&] {
                      InitializeImage(u"Benchmark", &CountBytes, 0);
                      XChgImage(page.data(), static_cast<DWORD>(page.size()));
                      TerminateImage(nullptr);
                    }));
  state.counters["peak MiB/job"] = peak;
}
BENCHMARK(BM_PeakMemoryPerJob)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
