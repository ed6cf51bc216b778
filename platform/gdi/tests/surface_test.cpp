// Surfaces: caller's bits, bottom-up rows, numbers that do not describe a bitmap, colour
// translation between formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platformgdi/engine.h"
#include "platformgdi_testing/kit.h"

using namespace platformgdi_testing;

namespace {

TEST(SurfaceTest, BitmapsOverCallerBitsTopDownAndBottomUp) {
  std::vector<BYTE> bits(4 * 3, 0xAB);
  HSURF topDown = EngCreateBitmap({2, 3}, 4, BMF_8BPP, BMF_TOPDOWN | BMF_NOZEROINIT, bits.data());
  HSURF bottomUp = EngCreateBitmap({2, 3}, 4, BMF_8BPP, 0, bits.data());
  SURFOBJ* a = EngLockSurface(topDown);
  SURFOBJ* b = EngLockSurface(bottomUp);
  EXPECT_EQ(a->pvScan0, bits.data());
  EXPECT_EQ(a->lDelta, 4);
  EXPECT_EQ(b->pvScan0, bits.data() + 8);
  EXPECT_EQ(b->lDelta, -4);
  EXPECT_EQ(a->cjBits, 12u);
  RECTL top{0, 0, 2, 1};
  ASSERT_TRUE(EngEraseSurface(b, &top, 0x11));  // the top row of a bottom-up bitmap is the last in memory
  EXPECT_EQ(bits[8], 0x11);
  EXPECT_EQ(bits[0], 0xAB);
  EngDeleteSurface(topDown);
  EngDeleteSurface(bottomUp);
  // Engine-allocated bits are zeroed.
  TestBitmap zeroed(9, 2, BMF_1BPP);
  EXPECT_EQ(zeroed.so()->lDelta, 4);
  EXPECT_EQ(zeroed.Pixel(8, 1), 0u);
}

TEST(SurfaceTest, NumbersThatDoNotDescribeABitmapAreRefused) {
  EXPECT_EQ(EngCreateBitmap({0, 1}, 0, BMF_8BPP, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateBitmap({10, 1}, 9, BMF_8BPP, 0, nullptr), nullptr);                    // row too short
  EXPECT_EQ(EngCreateBitmap({0x7FFFFFFF, 0x7FFFFFFF}, 0, BMF_32BPP, 0, nullptr), nullptr);  // overflows
  EXPECT_EQ(EngCreateBitmap({4, 4}, 0, BMF_8RLE, 0, nullptr), nullptr);
  // A SURFOBJ rewritten with a row delta too small for its width is not drawn on.
  TestBitmap bitmap(16, 4, BMF_8BPP);
  bitmap.so()->lDelta = 8;
  RECTL all{0, 0, 16, 4};
  EXPECT_FALSE(EngEraseSurface(bitmap.so(), &all, 1));
  bitmap.so()->lDelta = 16;
  bitmap.so()->sizlBitmap.cy = 400;  // more rows than the engine's bits hold
  EXPECT_FALSE(EngEraseSurface(bitmap.so(), &all, 1));
  bitmap.so()->sizlBitmap.cy = 4;
  // A rectangle outside the surface draws nothing and stays inside.
  RECTL outside{-100, -100, 1000, 2};
  EXPECT_TRUE(EngEraseSurface(bitmap.so(), &outside, 7));
  EXPECT_EQ(bitmap.Pixel(15, 1), 7u);
  EXPECT_EQ(bitmap.Pixel(15, 2), 0u);
}

TEST(SurfaceTest, ColourTranslation) {
  // (3R + 6G + B) / 10 >= 128 is white on one bit.
  const struct {
    ULONG bgr;  // 24 bpp value 0x00RRGGBB
    ULONG bit;
  } cases[] = {{0xFFFFFF, 1}, {0x000000, 0}, {0x808080, 1}, {0x7F7F7F, 0},
               {0x00FF00, 1}, {0xFF0000, 0}, {0x0000FF, 0}, {0xAA9900, 1}};
  TestBitmap source(8, 1, BMF_24BPP), target(8, 1, BMF_1BPP);
  for (LONG x = 0; x < 8; ++x) source.SetPixel(x, 0, cases[x].bgr);
  RECTL rect{0, 0, 8, 1};
  POINTL from{0, 0};
  ASSERT_TRUE(EngCopyBits(target.so(), source.so(), nullptr, nullptr, &rect, &from));
  for (LONG x = 0; x < 8; ++x) EXPECT_EQ(target.Pixel(x, 0), cases[x].bit) << std::hex << cases[x].bgr;
  // The public rule over 0x00BBGGRR says the same.
  for (const auto& c : cases) {
    const ULONG rgb = (c.bgr & 0xFF) << 16 | (c.bgr & 0xFF00) | c.bgr >> 16;
    EXPECT_EQ(platform::gdi::IsWhite(rgb), c.bit == 1) << std::hex << c.bgr;
  }

  // An indexed palette to BGR: the table, and the palettes handed out as 0x00BBGGRR.
  ULONG colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 3, colours, 0, 0, 0);
  HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  XLATEOBJ* xlo = platform::gdi::CreateXlate(indexed, BMF_8BPP, bgr, BMF_24BPP);
  EXPECT_EQ(XLATEOBJ_iXlate(xlo, 0), 0xFF0000u);  // red as 0x00RRGGBB
  EXPECT_EQ(XLATEOBJ_iXlate(xlo, 2), 0x0000FFu);
  ULONG got[3] = {};
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlo, XO_SRCPALETTE, 0, nullptr), 3u);
  EXPECT_EQ(XLATEOBJ_cGetPalette(xlo, XO_SRCPALETTE, 3, got), 3u);
  EXPECT_EQ(got[1], 0x00FF00u);
  // 16 bpp 5-5-5 to 24 bpp: 0x7C00 is full red.
  XLATEOBJ* from16 = platform::gdi::CreateXlate(nullptr, BMF_16BPP, bgr, BMF_24BPP);
  EXPECT_EQ(XLATEOBJ_iXlate(from16, 0x7C00), 0xFF0000u);
  EXPECT_EQ(XLATEOBJ_iXlate(from16, 0x001F), 0x0000FFu);
  platform::gdi::DeleteXlate(from16);
  platform::gdi::DeleteXlate(xlo);
  EngDeletePalette(indexed);
  EngDeletePalette(bgr);
}

TEST(SurfaceTest, OverlappingCopyWithinOneBitmap) {
  TestBitmap bitmap(4, 4, BMF_8BPP);
  for (LONG y = 0; y < 4; ++y) bitmap.SetPixel(0, y, ULONG(y + 1));
  RECTL down{0, 1, 1, 4};
  POINTL from{0, 0};
  ASSERT_TRUE(EngCopyBits(bitmap.so(), bitmap.so(), nullptr, nullptr, &down, &from));
  for (LONG y = 1; y < 4; ++y) EXPECT_EQ(bitmap.Pixel(0, y), ULONG(y)) << y;
}

// A blit along its own row reads the source as it was before the row was drawn, whichever way it
// moves and whatever the ROP does with the bytes.
TEST(SurfaceTest, OverlappingBlitsAlongOneRowReadTheSourceAsItWas) {
  constexpr LONG kWidth = 40;
  for (ULONG format : {BMF_1BPP, BMF_8BPP, BMF_24BPP}) {
    const ULONG ones = format == BMF_1BPP ? 1 : format == BMF_8BPP ? 0xFF : 0xFFFFFF;
    for (BYTE rop : {BYTE(0xCC), BYTE(0x66), BYTE(0x88)}) {
      for (LONG shift : {8, -8, 16}) {
        TestBitmap bitmap(kWidth, 1, format);
        std::vector<ULONG> before(kWidth);
        for (LONG x = 0; x < kWidth; ++x) {
          before[x] = (ULONG(x) * 0x9E3779B1u >> 7) & ones;
          bitmap.SetPixel(x, 0, before[x]);
        }
        RECTL rect{std::max(LONG{0}, shift), 0, kWidth + std::min(LONG{0}, shift), 1};
        POINTL from{rect.left - shift, 0};
        ASSERT_TRUE(EngBitBlt(bitmap.so(), bitmap.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr,
                              nullptr, ULONG(rop | rop << 8)));
        for (LONG x = 0; x < kWidth; ++x) {
          const ULONG d = before[x];
          ULONG want = d;
          if (x >= rect.left && x < rect.right) {
            const ULONG s = before[x - shift];
            want = rop == 0xCC ? s : rop == 0x66 ? (s ^ d) : (s & d);
          }
          ASSERT_EQ(bitmap.Pixel(x, 0), want)
              << "format " << format << " rop " << int(rop) << " shift " << shift << " at " << x;
        }
      }
    }
  }
}

}  // namespace

namespace {

// A line of a hundred million pixels that crosses a small bitmap costs only the pixels inside.
TEST(SurfaceTest, LongCosmeticLinesWalkOnlyTheVisiblePart) {
  TestBitmap page(8, 3, BMF_8BPP);
  BrushPtr pen = SolidBrush(5);
  PathBuilder path;
  path.MoveTo(-50000000, 1).LineTo(50000000, 1);
  LINEATTRS attrs{};
  ASSERT_TRUE(EngStrokePath(page.so(), path.get(), nullptr, nullptr, pen.get(), nullptr, &attrs, R2_COPYPEN));
  for (LONG x = 0; x < 8; ++x) {
    EXPECT_EQ(page.Pixel(x, 1), 5u) << x;
    EXPECT_EQ(page.Pixel(x, 0), 0u) << x;
  }
}

}  // namespace
