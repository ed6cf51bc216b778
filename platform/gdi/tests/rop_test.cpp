// Every ROP3 against its truth table, bit by bit, on random targets, sources and patterns of 1, 8
// and 24 bpp; ROP4 with a mask; mixes.
#include <gtest/gtest.h>

#include <random>

#include "platformgdi/engine.h"
#include "platformgdi_testing/kit.h"

using namespace platformgdi_testing;

namespace {

constexpr LONG kWidth = 67, kHeight = 3;

ULONG BitsOf(ULONG format) { return format == BMF_1BPP ? 1 : format == BMF_8BPP ? 8 : 24; }

void Randomize(TestBitmap& bitmap, std::mt19937& rng) {
  const ULONG bits = BitsOf(bitmap.so()->iBitmapFormat);
  for (LONG y = 0; y < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x) bitmap.SetPixel(x, y, rng() & ((1u << bits) - 1));
}

// The truth table applied bit by bit: bit i of the ROP3 answers p, s, d with i = 4p + 2s + d.
ULONG Expected(BYTE rop, ULONG p, ULONG s, ULONG d, ULONG bits) {
  ULONG r = 0;
  for (ULONG b = 0; b < bits; ++b) {
    const ULONG i = ((p >> b) & 1) * 4 + ((s >> b) & 1) * 2 + ((d >> b) & 1);
    r |= ((rop >> i) & 1u) << b;
  }
  return r;
}

TEST(RopTest, EveryRop3MatchesItsTruthTableOnOneEightAndTwentyFourBits) {
  std::mt19937 rng(20240611);
  for (ULONG format : {BMF_1BPP, BMF_8BPP, BMF_24BPP}) {
    TestBitmap target(kWidth, kHeight, format), source(kWidth, kHeight, format), pattern(kWidth, kHeight, format),
        before(kWidth, kHeight, format);
    const ULONG bits = BitsOf(format);
    for (int rop = 0; rop < 256; ++rop) {
      Randomize(target, rng);
      Randomize(source, rng);
      Randomize(pattern, rng);
      for (LONG y = 0; y < kHeight; ++y)
        for (LONG x = 0; x < kWidth; ++x) before.SetPixel(x, y, target.Pixel(x, y));
      BrushPtr brush(platform::gdi::CreatePatternBrush(target.so(), pattern.so(), nullptr));
      // Odd edges: the pixels left of 3 and from 61 on stay as they were.
      RECTL rect{3, 0, 61, kHeight};
      POINTL from{3, 0}, origin{0, 0};
      ASSERT_TRUE(EngBitBlt(target.so(), source.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, brush.get(),
                            &origin, ULONG(rop | rop << 8)));
      for (LONG y = 0; y < kHeight; ++y) {
        for (LONG x = 0; x < kWidth; ++x) {
          const ULONG d = before.Pixel(x, y);
          const ULONG want =
              x < 3 || x >= 61 ? d : Expected(BYTE(rop), pattern.Pixel(x, y), source.Pixel(x, y), d, bits);
          ASSERT_EQ(target.Pixel(x, y), want) << "format " << format << " rop " << rop << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(RopTest, Rop4TakesForegroundWhereTheMaskIsSet) {
  TestBitmap target(16, 1, BMF_8BPP), mask(16, 1, BMF_1BPP);
  target.Fill(0x55);
  for (LONG x = 0; x < 16; x += 3) mask.SetPixel(x, 0, 1);
  BrushPtr brush = SolidBrush(0xA0);
  RECTL rect{0, 0, 16, 1};
  POINTL maskPoint{0, 0};
  // Foreground PATCOPY, background DSTINVERT.
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, mask.so(), nullptr, nullptr, &rect, nullptr, &maskPoint, brush.get(),
                        nullptr, 0x55F0));
  for (LONG x = 0; x < 16; ++x) EXPECT_EQ(target.Pixel(x, 0), x % 3 == 0 ? 0xA0u : 0xAAu) << x;
}

TEST(RopTest, Rop4WithoutMaskUsesTheHatchAsMask) {
  TestBitmap target(8, 8, BMF_8BPP);
  target.Fill(0x11);
  BrushPtr hatch = HatchBrush(HS_HORIZONTAL, 0xEE, 0x77);
  RECTL rect{0, 0, 8, 8};
  // Foreground PATCOPY on the hatch line, background NOP elsewhere: only row 3 changes.
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, hatch.get(), nullptr,
                        0xAAF0));
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(target.Pixel(x, y), y == 3 ? 0xEEu : 0x11u) << x << "," << y;
}

TEST(RopTest, PaintMixesMapToTheirRop3) {
  const struct {
    ULONG mix;
    ULONG want;  // from destination 0x0F and pen 0x3C
  } cases[] = {{R2_COPYPEN, 0x3C}, {R2_XORPEN, 0x33}, {R2_MASKPEN, 0x0C}, {R2_MERGEPEN, 0x3F},
               {R2_NOT, 0xF0},     {R2_NOP, 0x0F},    {R2_BLACK, 0x00},   {R2_WHITE, 0xFF}};
  for (const auto& c : cases) {
    TestBitmap target(4, 1, BMF_8BPP);
    target.Fill(0x0F);
    BrushPtr pen = SolidBrush(0x3C);
    ASSERT_TRUE(EngPaint(target.so(), nullptr, pen.get(), nullptr, c.mix));
    EXPECT_EQ(target.Pixel(2, 0), c.want) << "mix " << c.mix;
  }
}

}  // namespace
