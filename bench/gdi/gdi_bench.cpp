// The engine on an A4 page at 600 dpi (4960 x 7016) beside pixman doing the same copy, fill and
// scale where it can: EngBitBlt SRCCOPY (24 and 1 bpp) and a pattern ROP, EngStretchBlt HALFTONE
// of a 24 bpp photo to 1 bit, and a clipped polygon fill.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>

#include "platformgdi/engine.h"
#include "platformgdi_testing/kit.h"

using namespace platformgdi_testing;

namespace {

// Times single drawing calls over a full page, the engine's next to pixman's where there is a
// counterpart. Bitmaps, brushes, paths and clips are made before the timed loop. Pixman draws into
// the same kind of TestBitmap through Wrap, so both sides work on the same row layout. Targets are
// not reset between iterations: each call draws over the result of the one before.
constexpr LONG kWidth = 4960, kHeight = 7016;

// Copies nothing: the image points at the bitmap's own rows, so the bitmap must outlive it and
// must measure kWidth x kHeight. The stride is in bytes and pixman wants a multiple of 4; a page
// row has 14880 bytes at 24 bpp and 620 at 1 bpp.
pixman_image_t* Wrap(const TestBitmap& bitmap, pixman_format_code_t format) {
  return pixman_image_create_bits(format, kWidth, kHeight, static_cast<uint32_t*>(bitmap.so()->pvScan0),
                                  bitmap.so()->lDelta);
}

// For 24 bpp bitmaps only, as it writes three bytes per pixel. The fixed seed gives the same
// picture on each call. Values are a diagonal ramp that wraps to 0 when the sum reaches 2048 (2048
// / 8 = 256), with noise of up to two levels: a sum of 7 gives 0 to 2.
void Photo(TestBitmap& bitmap) {
  std::mt19937 rng(5);
  auto* bits = static_cast<BYTE*>(bitmap.so()->pvScan0);
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth * 3; ++x)
      bits[std::size_t(y) * bitmap.so()->lDelta + x] = BYTE((x + y + (rng() & 15)) / 8);
}

void EngineCopy(benchmark::State& state, ULONG format) {
  TestBitmap source(kWidth, kHeight, format), target(kWidth, kHeight, format);
  RECTL all{0, 0, kWidth, kHeight};
  POINTL from{0, 0};
  for (auto _ : state) EngCopyBits(target.so(), source.so(), nullptr, nullptr, &all, &from);
}
void BM_EngineCopy24(benchmark::State& state) { EngineCopy(state, BMF_24BPP); }
void BM_EngineCopy1(benchmark::State& state) { EngineCopy(state, BMF_1BPP); }

// `format` and `code` must name the same pixel size, or pixman would read the rows wrongly.
void PixmanCopy(benchmark::State& state, ULONG format, pixman_format_code_t code) {
  TestBitmap source(kWidth, kHeight, format), target(kWidth, kHeight, format);
  pixman_image_t* s = Wrap(source, code);
  pixman_image_t* d = Wrap(target, code);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  // Frees only the wrappers; the pixels belong to the TestBitmaps, which go at the end of the
  // function.
  pixman_image_unref(s);
  pixman_image_unref(d);
}
void BM_PixmanCopy24(benchmark::State& state) { PixmanCopy(state, BMF_24BPP, PIXMAN_b8g8r8); }
void BM_PixmanCopy1(benchmark::State& state) { PixmanCopy(state, BMF_1BPP, PIXMAN_a1); }

// 0x5A in both ROP bytes is pattern XOR target, so neither a source nor a mask is passed. The
// target matters here: each pass flips the hatch's bits again.
void BM_EnginePatternRop(benchmark::State& state) {
  TestBitmap target(kWidth, kHeight, BMF_1BPP);
  BrushPtr hatch = HatchBrush(HS_DIAGCROSS, 0, 1);
  RECTL all{0, 0, kWidth, kHeight};
  for (auto _ : state)
    EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, hatch.get(), nullptr, 0x5A5A);
}

void BM_EngineStretchHalftone(benchmark::State& state) {
  TestBitmap photo(kWidth, kHeight, BMF_24BPP), page(kWidth, kHeight, BMF_1BPP);
  Photo(photo);
  // Serves as both target and source rectangle, so the call halftones without resizing.
  RECTL all{0, 0, kWidth, kHeight};
  for (auto _ : state)
    EngStretchBlt(page.so(), photo.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &all, &all, nullptr, HALFTONE);
}

// pixman cannot halftone to one bit; its anchor is the same-size scale to 8-bit grey (a8).
void BM_PixmanScaleToA8(benchmark::State& state) {
  TestBitmap photo(kWidth, kHeight, BMF_24BPP), page(kWidth, kHeight, BMF_8BPP);
  Photo(photo);
  pixman_image_t* s = Wrap(photo, PIXMAN_b8g8r8);
  pixman_image_t* d = Wrap(page, PIXMAN_a8);
  pixman_transform_t t;
  // Identity maps each page pixel to the same photo pixel.
  pixman_transform_init_identity(&t);
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  pixman_image_unref(s);
  pixman_image_unref(d);
}

void BM_EngineClippedPolygon(benchmark::State& state) {
  TestBitmap page(kWidth, kHeight, BMF_1BPP);
  BrushPtr black = SolidBrush(0);
  PathBuilder path;
  path.MoveTo(100, 100).LineTo(4800, 3000).LineTo(600, 6900).Close();
  // Two bands that leave out rows 3400 to 3599, so the fill has to be cut inside the triangle.
  ClipPtr clip = MakeClip({{0, 0, kWidth, 3400}, {0, 3600, kWidth, kHeight}});
  for (auto _ : state)
    EngFillPath(page.so(), path.get(), clip.get(), black.get(), nullptr, R2_COPYPEN, FP_ALTERNATEMODE);
}

void BM_PixmanClippedPolygon(benchmark::State& state) {
  TestBitmap page(kWidth, kHeight, BMF_1BPP);
  pixman_image_t* d = Wrap(page, PIXMAN_a1);
  pixman_region32_t clip;
  // The engine's two clip bands again; the end coordinates are exclusive. Keep both in step, along
  // with the corners below.
  pixman_box32_t boxes[2] = {{0, 0, kWidth, 3400}, {0, 3600, kWidth, kHeight}};
  pixman_region32_init_rects(&clip, boxes, 2);
  pixman_image_set_clip_region32(d, &clip);
  pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_image_t* solid = pixman_image_create_solid_fill(&white);
  pixman_triangle_t triangle{{pixman_int_to_fixed(100), pixman_int_to_fixed(100)},
                             {pixman_int_to_fixed(4800), pixman_int_to_fixed(3000)},
                             {pixman_int_to_fixed(600), pixman_int_to_fixed(6900)}};
  for (auto _ : state) pixman_composite_triangles(PIXMAN_OP_SRC, solid, d, PIXMAN_a1, 0, 0, 0, 0, 1, &triangle);
  pixman_image_unref(solid);
  pixman_image_unref(d);
  // The image holds its own copy of the region, so this one is released separately.
  pixman_region32_fini(&clip);
}

}  // namespace

// Registration order is run order, which puts each engine result beside its pixman partner.
BENCHMARK(BM_EngineCopy24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanCopy24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCopy1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanCopy1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnginePatternRop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineStretchHalftone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanScaleToA8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineClippedPolygon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanClippedPolygon)->Unit(benchmark::kMillisecond);
