// kodo5e's stretch and halftone of the photo over half an A4 page at 600 dpi, beside the floor: a
// plain threshold loop over the same pixels already scaled and made grey.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "kodo5e/stretch_halftone.h"
#include "raster_testing/photo.h"
#include "platform/bitmap.h"

namespace {

// Times two ways of turning a 1248 x 880 colour photo into 4992 x 3520 one-bit rows. Matrix gives
// both the same 16 x 16 thresholds; Photo holds the source as a 24-bit bitmap for
// StretchHalftoneBitmap, while the plain loop's input is sampled straight from PhotoPixel. All
// inputs are built before the timed loops, and both sides count destination pixels as items, so
// their rates compare directly.
constexpr LONG kWidth = 4992, kHalf = 3520;
constexpr LONG kPhotoWidth = 1248, kPhotoHeight = 880;  // a quarter of the half page each way

kodo5e::ThresholdMatrix Matrix() {
  kodo5e::ThresholdMatrix m;
  // Values stay within 1 to 254: i = 0 gives 32, i = 1 gives 129. Under the plain loop's test,
  // grey < threshold, black (0) sets its bit in every cell and white (255) in none.
  for (int i = 0; i < 256; ++i) m.thresholds[i] = BYTE(1 + (i * 97 + 31) % 254);
  return m;
}

struct Photo {
  std::vector<BYTE> description = std::vector<BYTE>(sizeof(BITMAPINFOHEADER));
  std::vector<BYTE> pixels;
  Photo() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kPhotoWidth;
    // A negative height marks the rows as top-down, matching the fill below, which stores row 0
    // first.
    h.biHeight = -kPhotoHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    std::memcpy(description.data(), &h, sizeof h);
    const LONG stride = (kPhotoWidth * 3 + 3) / 4 * 4;
    pixels.assign(std::size_t(stride) * kPhotoHeight, 0);
    for (LONG y = 0; y < kPhotoHeight; ++y)
      for (LONG x = 0; x < kPhotoWidth; ++x) {
        const ULONG c = raster_testing::PhotoPixel(x, y, kPhotoWidth, kPhotoHeight);
        BYTE* p = &pixels[std::size_t(y) * stride + std::size_t(x) * 3];
        p[0] = BYTE(c), p[1] = BYTE(c >> 8), p[2] = BYTE(c >> 16);
      }
  }
};

void BM_StretchHalftonePhoto(benchmark::State& state) {
  const Photo photo;
  const kodo5e::ThresholdMatrix matrix = Matrix();
  const kodo5e::MonoImage image{kWidth, kHalf, kWidth / 8};
  std::vector<BYTE> out(std::size_t(image.stride) * kHalf);
  for (auto _ : state) {
    kodo5e::StretchHalftoneBitmap(matrix, image, 0, kHalf, kWidth, kHalf, 0, 0, kPhotoWidth, kPhotoHeight, photo.pixels,
                                  photo.description, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHalf);
}
BENCHMARK(BM_StretchHalftonePhoto)->Unit(benchmark::kMillisecond);

void BM_PlainThreshold(benchmark::State& state) {
  const kodo5e::ThresholdMatrix matrix = Matrix();
  std::vector<BYTE> grey(std::size_t(kWidth) * kHalf);
  for (LONG y = 0; y < kHalf; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      // Integer division picks the nearest lower photo pixel, so each one covers a 4 x 4 block: x
      // = 4 to 7 all read column 1.
      const ULONG c =
          raster_testing::PhotoPixel(x * kPhotoWidth / kWidth, y * kPhotoHeight / kHalf, kPhotoWidth, kPhotoHeight);
      // The weights add up to 10, so white stays 255 and the result fits a byte.
      grey[std::size_t(y) * kWidth + x] = BYTE((3 * (c >> 16 & 0xFF) + 6 * (c >> 8 & 0xFF) + (c & 0xFF)) / 10);
    }
  std::vector<BYTE> out(std::size_t(kWidth / 8) * kHalf);
  for (auto _ : state) {
    for (LONG y = 0; y < kHalf; ++y) {
      const BYTE* in = &grey[std::size_t(y) * kWidth];
      // The matrix repeats every 16 rows: y = 17 starts at entry 16.
      const BYTE* cells = &matrix.thresholds[(y % 16) * 16];
      BYTE* row = &out[std::size_t(y) * (kWidth / 8)];
      // The first pixel ends in the top bit. kWidth must stay a multiple of 8, or the last pixels
      // of a row would be dropped.
      for (LONG k = 0; k < kWidth / 8; ++k) {
        BYTE b = 0;
        for (int i = 0; i < 8; ++i) b = BYTE(b << 1 | (in[k * 8 + i] < cells[(k * 8 + i) % 16]));
        row[k] = b;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHalf);
}
BENCHMARK(BM_PlainThreshold)->Unit(benchmark::kMillisecond);

}  // namespace
