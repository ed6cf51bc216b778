// An A4 page at 600 dpi (4992 x 7040, 1 bit) drawn through the driver's entries: 60 lines of
// 10-point text (DrvTextOut), hatched and solid rectangles (DrvBitBlt) and a 24-bit photo
// stretched with halftoning over half the page (DrvStretchBlt); beside it a plain loop that
// thresholds the same photo's pixels, already scaled to their place, against the 16 x 16 matrix
// into a one-bit page, the least any halftoner pays for that half page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drawing_page.h"
#include "driverrecord/stored_records.h"
#include "platformgdi_testing/kit.h"

namespace {

using namespace qx71xpgd;
using platformgdi_testing::TestBitmap;

constexpr LONG kWidth = 4992, kHeight = 7040, kPhotoWidth = 1248, kPhotoHeight = 1760;
constexpr RECTL kPhotoPlace{0, kHeight / 2, kWidth, kHeight};

// A photo-like 24-bit picture: smooth gradients with a little grain.
void PaintPhoto(TestBitmap& photo) {
  unsigned seed = 1;
  for (LONG y = 0; y < kPhotoHeight; ++y)
    for (LONG x = 0; x < kPhotoWidth; ++x) {
      seed = seed * 1103515245 + 12345;
      const int grain = int((seed >> 16) & 15) - 8;
      const auto channel = [&](double v) { return ULONG(std::clamp(int(v) + grain, 0, 255)); };
      const double r = 128 + 127 * std::sin(x / 90.0), g = 255.0 * y / kPhotoHeight,
                   b = 128 + 100 * std::cos((x + y) / 140.0);
      photo.SetPixel(x, y, channel(r) << 16 | channel(g) << 8 | channel(b));
    }
}

void BM_DriverPage(benchmark::State& state) {
  DrawingPage page(kWidth, kHeight, 600);
  TestBitmap photo(kPhotoWidth, kPhotoHeight, BMF_24BPP);
  PaintPhoto(photo);
  const auto font = platformgdi_testing::MakeFont(platformgdi_testing::LogicalFont(u"Liberation Serif", -83), 600);
  std::vector<platformgdi_testing::StringPtr> lines;
  // Two columns of 30 lines in the upper half, the rectangles beside them, the photo below.
  const std::u16string text = u"The quick brown fox jumps over the lazy dog 0123";
  for (int i = 0; i < 60; ++i)
    lines.push_back(platformgdi_testing::MakeString(font.get(), {200 + (i / 30) * 2200, 200 + (i % 30) * 105}, text));
  const auto black = platformgdi_testing::SolidBrush(0x000000, page.so());
  std::vector<platformgdi_testing::BrushPtr> brushes;
  for (ULONG hatch = 0; hatch < 6; ++hatch)
    brushes.push_back(platformgdi_testing::HatchBrush(hatch, 0x000000, 0xFFFFFF, page.so()));
  for (ULONG gray : {0x303030u, 0x808080u, 0xC0C0C0u})
    brushes.push_back(platformgdi_testing::SolidBrush(gray, page.so()));
  for (auto _ : state) {
    std::memset(page.so()->pvBits, 0xFF, page.so()->cjBits);  // the page starts white
    BuildPdevHalftone(page.pdev());
    for (const auto& line : lines)
      TextOut(page.so(), line.get(), font.get(), nullptr, nullptr, nullptr, black.get(), nullptr, nullptr, 0x0D0D);
    for (std::size_t i = 0; i < brushes.size(); ++i) {
      RECTL box{4450, LONG(150 + i * 350), 4850, LONG(150 + i * 350 + 300)};
      BitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, brushes[i].get(), nullptr, 0xF0F0);
    }
    RECTL place = kPhotoPlace, source{0, 0, kPhotoWidth, kPhotoHeight};
    StretchBlt(page.so(), photo.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &place, &source, nullptr, HALFTONE);
    benchmark::DoNotOptimize(page.so()->pvBits);
  }
  state.SetItemsProcessed(state.iterations());  // pages
}
BENCHMARK(BM_DriverPage)->Unit(benchmark::kMillisecond);

// The photo's half page thresholded pixel by pixel against the default matrix.
void BM_PlainThreshold(benchmark::State& state) {
  TestBitmap photo(kPhotoWidth, kPhotoHeight, BMF_24BPP);
  PaintPhoto(photo);
  const LONG placeHeight = kPhotoPlace.bottom - kPhotoPlace.top;
  std::vector<BYTE> gray(std::size_t(kWidth) * std::size_t(placeHeight));
  for (LONG y = 0; y < placeHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      const ULONG c = photo.Pixel(x * kPhotoWidth / kWidth, y * kPhotoHeight / placeHeight);
      gray[std::size_t(y) * kWidth + std::size_t(x)] =
          BYTE((3 * ((c >> 16) & 0xFF) + 6 * ((c >> 8) & 0xFF) + (c & 0xFF)) / 10);
    }
  const auto& screen = driverrecord::BuiltInDitherDefinition();
  BYTE matrix[256];
  for (int i = 0; i < 256; ++i) matrix[i] = screen.ToneCurve[screen.CellRanks[i]];
  std::vector<BYTE> page(std::size_t(kWidth / 8) * std::size_t(kHeight), 0xFF);
  for (auto _ : state) {
    for (LONG y = 0; y < placeHeight; ++y) {
      const BYTE* cells = matrix + (y % 16) * 16;
      const BYTE* in = &gray[std::size_t(y) * kWidth];
      BYTE* out = &page[std::size_t(kPhotoPlace.top + y) * (kWidth / 8)];
      for (LONG x = 0; x < kWidth; x += 8) {
        BYTE bits = 0;
        for (int i = 0; i < 8; ++i) bits |= BYTE((in[x + i] >= cells[(x + i) % 16]) << (7 - i));
        out[x / 8] = bits;
      }
    }
    benchmark::DoNotOptimize(page.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainThreshold)->Unit(benchmark::kMillisecond);

}  // namespace
