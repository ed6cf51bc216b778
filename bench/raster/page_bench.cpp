// An A4 page at 600 dpi (4992 x 7040, 1 bit): 60 lines of 10-point text, solid and hatched
// rectangles and a 24-bit photo stretched with halftoning over half the page, drawn through
// DrvBitBlt, DrvStretchBlt and DrvTextOut into the page bitmap; beside it in the same run the
// photo alone, and the floor any halftoner pays: a plain loop thresholding the same photo pixels,
// already scaled to their place, against the 16 x 16 matrix, and libtiff coding the drawn page to
// T.6. Last, the whole page printed: host playback, driver, XChgImage and the spool writes of a
// queue whose port discards the job.
// Pages per second in "items_per_second".
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing_page.h"
#include "driverrecord/records.h"
#include "driverrecord/settings.h"
#include "entries.h"
#include "peak_memory.h"
#include "platform_testing/temporary_root.h"
#include "platformgdi/printer_dc.h"
#include "platformgdi_testing/kit.h"
#include "raster_testing/photo.h"
#include "raster_testing/printed_page.h"

namespace {

using namespace qx71xpgd;
using platformgdi_testing::TestBitmap;

constexpr LONG kWidth = 4992, kHeight = 7040, kHalf = kHeight / 2;
constexpr LONG kPhotoWidth = 1248, kPhotoHeight = 880;  // a quarter of the half page each way
constexpr LONG kEm = 83, kLines = 60, kLineStep = 56;   // 10 points at 600 dpi
const std::u16string kLine = u"The quick brown fox jumps over the lazy dog, 0123456789 times, and again.";

ULONG PhotoPixel(LONG x, LONG y) { return raster_testing::PhotoPixel(x, y, kPhotoWidth, kPhotoHeight); }

struct DriverPage {
  DrawingPage page{kWidth, kHeight, 600};
  TestBitmap photo{kPhotoWidth, kPhotoHeight, BMF_24BPP, false};
  platformgdi_testing::FontPtr font =
      platformgdi_testing::MakeFont(platformgdi_testing::LogicalFont(u"Times New Roman", -kEm), 600);
  std::vector<platformgdi_testing::StringPtr> lines;
  platformgdi_testing::BrushPtr black = platformgdi_testing::SolidBrush(0x000000);
  platformgdi_testing::BrushPtr gray = platformgdi_testing::SolidBrush(0x808080);
  platformgdi_testing::BrushPtr hatch = platformgdi_testing::HatchBrush(HS_DIAGCROSS, 0x000000, 0xFFFFFF);

  DriverPage() {
    for (LONG y = 0; y < kPhotoHeight; ++y)
      for (LONG x = 0; x < kPhotoWidth; ++x) photo.SetPixel(x, y, PhotoPixel(x, y));
    for (LONG i = 0; i < kLines; ++i)
      lines.push_back(platformgdi_testing::MakeString(font.get(), {200, 200 + i * kLineStep}, kLine));
  }

  void DrawPhoto() {
    RECTL dest{0, kHalf, kWidth, kHeight}, src{0, 0, kPhotoWidth, kPhotoHeight};
    StretchBlt(page.so(), photo.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr, HALFTONE);
  }

  void Draw() {
    std::memset(page.so()->pvBits, 0xFF, page.so()->cjBits);  // a white page
    for (const auto& line : lines)
      TextOut(page.so(), line.get(), font.get(), nullptr, nullptr, nullptr, black.get(), nullptr, nullptr, 0x0D0D);
    for (LONG i = 0; i < 4; ++i) {
      RECTL solid{3800, 300 + i * 800, 4600, 700 + i * 800}, hatched{3800, 700 + i * 800, 4600, 1100 + i * 800};
      BitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &solid, nullptr, nullptr, i % 2 ? gray.get() : black.get(),
             nullptr, 0xF0F0);
      BitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &hatched, nullptr, nullptr, hatch.get(), nullptr, 0xF0F0);
    }
    DrawPhoto();
  }
};

DriverPage& Shared() {
  platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
  static DriverPage page;
  return page;
}

void DrawPages(benchmark::State& state, void (DriverPage::*draw)()) {
  DriverPage& page = Shared();
  for (auto _ : state) {
    (page.*draw)();
    benchmark::DoNotOptimize(page.page.so()->pvBits);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DriverPage(benchmark::State& state) { DrawPages(state, &DriverPage::Draw); }
BENCHMARK(BM_DriverPage)->Unit(benchmark::kMillisecond);

void BM_StretchedPhoto(benchmark::State& state) { DrawPages(state, &DriverPage::DrawPhoto); }
BENCHMARK(BM_StretchedPhoto)->Unit(benchmark::kMillisecond);

// The floor: the photo's grays already scaled to the half page, each compared with its cell.
void BM_PlainThreshold(benchmark::State& state) {
  const auto& d = driverrecord::BuiltInDitherDefinition();
  BYTE matrix[256];
  for (int i = 0; i < 256; ++i) matrix[i] = d.ToneCurve[d.CellRanks[i]];
  std::vector<BYTE> gray(std::size_t(kWidth) * kHalf);
  for (LONG y = 0; y < kHalf; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      const ULONG c = PhotoPixel(x * kPhotoWidth / kWidth, y * kPhotoHeight / kHalf);
      gray[std::size_t(y) * kWidth + x] = BYTE((3 * (c >> 16 & 0xFF) + 6 * (c >> 8 & 0xFF) + (c & 0xFF)) / 10);
    }
  std::vector<BYTE> page(std::size_t(kWidth / 8) * kHeight, 0xFF);
  for (auto _ : state) {
    for (LONG y = 0; y < kHalf; ++y) {
      const BYTE* in = &gray[std::size_t(y) * kWidth];
      const BYTE* cells = &matrix[(y % 16) * 16];
      BYTE* out = &page[std::size_t(y + kHalf) * (kWidth / 8)];
      for (LONG k = 0; k < kWidth / 8; ++k) {
        BYTE b = 0;
        for (int i = 0; i < 8; ++i) b = BYTE(b << 1 | (in[k * 8 + i] >= cells[(k * 8 + i) % 16]));
        out[k] = b;
      }
    }
    benchmark::DoNotOptimize(page.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainThreshold)->Unit(benchmark::kMillisecond);

// The rest of the floor: libtiff coding the drawn page to T.6 (a file in the memory root), as the
// job codes each sheet. The page's floor is this, the threshold loop and a memset of the sheet.
void BM_LibtiffT6OfThePage(benchmark::State& state) {
  DriverPage& page = Shared();
  page.Draw();
  const auto* bits = static_cast<const BYTE*>(page.page.so()->pvBits);
  const std::size_t stride = static_cast<std::size_t>(page.page.so()->lDelta);
  const std::string file = (platform_testing::TemporaryRoot() / "floor.tif").string();
  for (auto _ : state) {
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);  // the sheet's 1 bits are white
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
    for (LONG y = 0; y < kHeight; ++y)
      if (TIFFWriteScanline(tiff, const_cast<BYTE*>(bits + y * stride), static_cast<uint32_t>(y), 0) < 0)
        state.SkipWithError("TIFFWriteScanline failed");
    TIFFClose(tiff);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibtiffT6OfThePage)->Unit(benchmark::kMillisecond);

// The raster queue on a port that discards its jobs and the DEVMODE to print with.
struct Queue {
  std::u16string name = u"Raster Queue";
  std::unique_ptr<driverrecord::DriverDevmode> devmode;

  Queue() {
    platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
    raster_testing::PrepareNullSpooler();
    devmode = raster_testing::AddNullRasterQueue(name);
  }
};

// A document of `pages` pages through the queue: the text, rectangles and photo of the shared page.
void PrintDocument(const Queue& queue, int pages) {
  raster_testing::PrintPrintedPages(queue.name, &queue.devmode->Public, {false, u"Times New Roman"}, pages);
}

// The memory a document of `pages` pages takes at its peak, above what the process held before.
double PeakMiB(const Queue& queue, int pages) {
  return bench_common::PeakRiseMiB([&] { PrintDocument(queue, pages); });
}

// Three pages a document; peak_mib_1 and peak_mib_6: the peak of a document of one and of six.
void BM_PrintedPage(benchmark::State& state) {
  static Queue queue;
  constexpr int kPages = 3;
  for (auto _ : state) PrintDocument(queue, kPages);
  state.SetItemsProcessed(state.iterations() * kPages);
  state.counters["peak_mib_1"] = PeakMiB(queue, 1);
  state.counters["peak_mib_6"] = PeakMiB(queue, 6);
}
BENCHMARK(BM_PrintedPage)->Unit(benchmark::kMillisecond);

}  // namespace
