// The row engine: raster operations, halftone fills, bit alignment, hatches and patterns, with
// expectations from the operation rule and the screen's tables, pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "blit_helpers.h"
#include "driverrecord/stored_records.h"
#include "gray_bitblt.h"
#include "halftone.h"
#include "page_fixture.h"
#include "rop3.h"

namespace qx71xpgd {
namespace {

// The threshold a page pixel meets: the pattern row is cells 8-15 then 0-15 of the matrix row.
int Threshold(LONG x, LONG y) {
  const auto& d = driverrecord::BuiltInDitherDefinition();
  // Columns run 8-15 for x 0-7, then 0-15 for x 8-23, so the screen repeats every 24 pixels, three
  // whole bytes. Pixel 24 is back at column 8.
  const int column = (x % 24 + 8) % 16;
  // Two lookups: the cell's rank in the matrix, then the tone curve's threshold for that rank.
  // Rows repeat every 16.
  return d.ToneCurve[d.CellRanks[(y % 16) * 16 + column]];
}

TEST(Rop3, EveryCodeFollowsTheRule) {
  // A fixed seed gives the same operands on every run, so a failing code can be reproduced.
  std::mt19937 random(7);
  const auto& handlers = Rop3Handlers();
  for (int code = 0; code < 256; ++code) {
    for (int round = 0; round < 16; ++round) {
      const BYTE d = BYTE(random()), s = BYTE(random()), p = BYTE(random());
      BYTE expected = 0;
      for (int bit = 0; bit < 8; ++bit) {
        // The pattern bit weighs 4, the source bit 2 and the destination bit 1, and the sum picks
        // a bit of the code. Code 0xF0 has bits 4-7 set, so the result is the pattern; 0xCC gives
        // the source and 0xAA the destination.
        const int index = 4 * ((p >> bit) & 1) + 2 * ((s >> bit) & 1) + ((d >> bit) & 1);
        expected |= BYTE(((code >> index) & 1) << bit);
      }
      // The handler takes the destination byte through this pointer and leaves its result there,
      // so it must hold d before the call.
      BYTE out = d;
      handlers[code](&out, s, p);
      ASSERT_EQ(out, expected) << "code " << code;
    }
  }
}

TEST(GrayBitBlt, SolidFillsFollowTheScreen) {
  struct Case {
    ULONG colour;
    int threshold;  // white where the cell is at most this
  } cases[] = {{kWhite, 254}, {kBlack, 0}, {0x808080, 128}};
  for (const auto& c : cases) {
    // The page starts with mixed bits, so pixels the fill misses don't all look like one solid
    // colour. At 64 x 40 the fill also crosses the screen's repeats at 24 columns and 16 rows.
    Page page(64, 40, 300, 0x5A);
    const BlitBrush brush{kBrushSolid, c.colour, 0, nullptr};
    GrayBitBlt(page.record, page.target, 0, 0, 0, 0, 64, 40, nullptr, Rop(0xF0), &brush, Colours(kWhite, kBlack),
               DefaultTable());
    for (LONG y = 0; y < 40; ++y)
      for (LONG x = 0; x < 64; ++x)
        ASSERT_EQ(page.White(x, y), Threshold(x, y) <= c.threshold) << std::hex << c.colour << " at " << x << "," << y;
  }
}

TEST(GrayBitBlt, KeepInvertAndConstantsIgnoreTheBrush) {
  std::mt19937 random(3);
  Page original(64, 8, 300);
  for (auto& b : original.bits) b = BYTE(random());
  const BlitBrush brush{kBrushHatch, 0x404040, 2, nullptr};
  // In each of these codes the high four bits equal the low four, so the pattern bit can't affect
  // the result.
  for (const BYTE rop3 : {0xAA, 0x55, 0x00, 0xFF}) {
    Page page = original;
    // The bitmap refers to its pixels by pointer, so the copy must be pointed at its own bits;
    // otherwise the blit would draw into original, which the comparison below relies on.
    page.target.bmBits = page.bits.data();
    GrayBitBlt(page.record, page.target, 0, 0, 0, 0, 64, 8, nullptr, Rop(rop3), &brush, Colours(kBlack, kWhite),
               DefaultTable());
    for (std::size_t i = 0; i < page.bits.size(); ++i) {
      const BYTE was = original.bits[i];
      // For the two constant operations the code and the byte it produces are the same value, 0x00
      // or 0xFF, hence the last arm.
      const BYTE expected = rop3 == 0xAA ? was : rop3 == 0x55 ? BYTE(~was) : rop3;
      ASSERT_EQ(page.bits[i], expected) << "rop " << int(rop3) << " byte " << i;
    }
  }
}

TEST(GrayBitBlt, SpanChangesOnlyItsPixels) {
  // The spans cover two pixels inside one byte, two whole bytes plus one bit, a run from the
  // middle of byte 0 to pixel 34 in byte 4, and a single pixel.
  struct Case {
    LONG dx, width;
  } cases[] = {{3, 2}, {0, 17}, {5, 30}, {9, 1}};
  for (const auto& c : cases) {
    Page page(64, 2, 300);
    GrayBitBlt(page.record, page.target, c.dx, 0, 0, 0, c.width, 2, nullptr, Rop(0x00), nullptr,
               Colours(kWhite, kBlack), DefaultTable());
    for (LONG x = 0; x < 64; ++x)
      ASSERT_EQ(page.White(x, 1), x < c.dx || x >= c.dx + c.width) << "dx " << c.dx << " pixel " << x;
  }
}

// A one-bit source whose pixel x of row y is white when (x * 7 + y * 3) % 5 < 2.
struct Source {
  std::vector<BYTE> bits;
  BlitSource blit{};
  // Rows are packed at width / 8 bytes, so the width must be a multiple of 8.
  Source(LONG width, LONG height) : bits(std::size_t(width / 8) * height, 0) {
    for (LONG y = 0; y < height; ++y)
      for (LONG x = 0; x < width; ++x)
        if (Pixel(x, y)) bits[y * (width / 8) + x / 8] |= BYTE(0x80 >> (x % 8));
    // blit points into this object's own bits, so the Source must outlive each blit that uses it.
    blit = {0, width, height, width / 8, 1, 1, bits.data()};
  }
  // The pattern repeats every 5 pixels and every 5 rows. As 5 doesn't divide 8, a read that is off
  // by one pixel, one byte or one row gives different pixels.
  static bool Pixel(LONG x, LONG y) { return (x * 7 + y * 3) % 5 < 2; }
};

TEST(GrayBitBlt, SourceLandsBitAligned) {
  // The first case moves source bit 5 to destination bit 2, so the bits must shift. The others
  // keep the same bit position within a byte (3 and 11, 9 and 1) and test whole rows and partial
  // edge bytes.
  struct Case {
    LONG sx, dx, width;
  } cases[] = {{5, 2, 40}, {0, 0, 64}, {3, 11, 33}, {9, 1, 7}};
  for (const auto& c : cases) {
    Page page(128, 4, 300, 0x00);
    Source source(128, 4);
    GrayBitBlt(page.record, page.target, c.dx, 0, c.sx, 1, c.width, 3, &source.blit, Rop(0xCC), nullptr,
               Colours(kWhite, kBlack), DefaultTable());
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 128; ++x) {
        const bool inside = x >= c.dx && x < c.dx + c.width;
        // The blit starts at source row 1, so page row y shows source row y + 1. Outside the span
        // the page must keep its initial black.
        ASSERT_EQ(page.White(x, y), inside && Source::Pixel(c.sx + x - c.dx, y + 1))
            << "sx " << c.sx << " dx " << c.dx << " at " << x << "," << y;
      }
  }
}

TEST(GrayBitBlt, NegativeSourceXMovesTheDestination) {
  Page page(64, 1, 300, 0x00);
  Source source(64, 1);
  GrayBitBlt(page.record, page.target, 10, 0, -3, 0, 20, 1, &source.blit, Rop(0xCC), nullptr, Colours(kWhite, kBlack),
             DefaultTable());
  for (LONG x = 0; x < 64; ++x) {
    // Source columns -3 to -1 don't exist, so the left edge moves from 10 to 13 while the right
    // edge stays at 30. The 17 pixels left show source columns 0-16.
    const bool inside = x >= 13 && x < 30;
    ASSERT_EQ(page.White(x, 0), inside && Source::Pixel(x - 13, 0)) << x;
  }
}

TEST(GrayBitBlt, CutAtThePageBottomKeepsTheSourceStartRow) {
  Page page(32, 8, 300, 0x00);
  Source source(32, 8);
  // Five rows are asked for at row 6 of an 8-row page, so two fit. They must be source rows 2 and
  // 3, the first of the span, not its last.
  GrayBitBlt(page.record, page.target, 0, 6, 0, 2, 32, 5, &source.blit, Rop(0xCC), nullptr, Colours(kWhite, kBlack),
             DefaultTable());
  for (LONG y = 6; y < 8; ++y)
    for (LONG x = 0; x < 32; ++x) ASSERT_EQ(page.White(x, y), Source::Pixel(x, y - 4)) << x << "," << y;
}

TEST(GrayBitBlt, HatchesScaleWithTheResolution) {
  // In each case the period is 16 times the line width and the line fills the end of the period:
  // at 600 dpi, pixels 45-47 of 48.
  struct Case {
    LONG dpi;
    SHORT hatch;
    int period, line;  // the line's first pixel and width within each period
    bool across;       // a vertical line (pixels along x) or a horizontal one (rows)
    int width;
  } cases[] = {{600, 1, 48, 45, true, 3},
               {300, 1, 16, 15, true, 1},
               {600, 0, 48, 45, false, 3},
               {300, 0, 16, 15, false, 1},
               {400, 1, 32, 30, true, 2}};
  for (const auto& c : cases) {
    Page page(192, 96, c.dpi);
    // Lines take the brush's colour, the space between them the foreground.
    const BlitBrush brush{kBrushHatch, kBlack, c.hatch, nullptr};
    GrayBitBlt(page.record, page.target, 0, 0, 0, 0, 192, 96, nullptr, Rop(0xF0), &brush, Colours(kWhite, kBlack),
               DefaultTable());
    for (LONG y = 0; y < 96; ++y)
      for (LONG x = 0; x < 192; ++x) {
        const int at = (c.across ? x : y) % c.period;
        ASSERT_EQ(page.White(x, y), !(at >= c.line && at < c.line + c.width)) << c.dpi << " " << x << "," << y;
      }
  }
}

TEST(GrayBitBlt, TwoBrushesEachKeepTheirPattern) {
  Page page(64, 32, 300);
  // Both brushes draw on the same page with the same colours and differ in direction alone, so a
  // pattern carried over from the first call would show as vertical lines in the right half.
  const BlitBrush vertical{kBrushHatch, kBlack, 1, nullptr}, horizontal{kBrushHatch, kBlack, 0, nullptr};
  GrayBitBlt(page.record, page.target, 0, 0, 0, 0, 32, 32, nullptr, Rop(0xF0), &vertical, Colours(kWhite, kBlack),
             DefaultTable());
  GrayBitBlt(page.record, page.target, 32, 0, 0, 0, 32, 32, nullptr, Rop(0xF0), &horizontal, Colours(kWhite, kBlack),
             DefaultTable());
  for (LONG y = 0; y < 32; ++y)
    for (LONG x = 0; x < 64; ++x) ASSERT_EQ(page.White(x, y), (x < 32 ? x : y) % 16 != 15) << x << "," << y;
}

// A realized 8 x 8 brush stored as 16 doubled two-byte rows.
struct Brush8 {
  RealizedBrush record{};
  BYTE stored[32];
  explicit Brush8(const BYTE (&rows)[8]) {
    record.Width = record.Height = 8;
    // Each byte is written twice across and the eight rows twice down, giving 16 x 16 stored
    // pixels while Width and Height stay 8.
    for (int r = 0; r < 16; ++r) stored[2 * r] = stored[2 * r + 1] = rows[r % 8];
    static_assert(sizeof(RealizedBrush) == 32);
  }
};

TEST(GrayBitBlt, CheckerboardAt600DpiStaysOnePixelFine) {
  static_assert(offsetof(Brush8, stored) == sizeof(RealizedBrush));
  // 0xAA and 0x55 alternate single pixels, set bits coming out white. Unlike the column pattern in
  // the next test, this one must not be widened by 3 at 600 dpi.
  const Brush8 checker({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
  Page page(96, 32, 600);
  const BlitBrush brush{kBrushPattern, kBlack, 0, &checker.record};
  GrayBitBlt(page.record, page.target, 0, 0, 0, 0, 96, 32, nullptr, Rop(0xF0), &brush, Colours(kWhite, kBlack),
             DefaultTable());
  for (LONG y = 0; y < 32; ++y)
    for (LONG x = 0; x < 96; ++x) ASSERT_EQ(page.White(x, y), (x + y) % 2 == 0) << x << "," << y;
}

TEST(GrayBitBlt, PatternWidensByTheResolution) {
  // A single black column at pixel 0 of an 8 x 8 pattern: tiled over 16 pixels and widened by 3.
  const Brush8 column({0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F});
  Page page(96, 4, 600);
  const BlitBrush brush{kBrushPattern, kBlack, 0, &column.record};
  GrayBitBlt(page.record, page.target, 0, 0, 0, 0, 96, 4, nullptr, Rop(0xF0), &brush, Colours(kWhite, kBlack),
             DefaultTable());
  // The clear top bit of 0x7F is the black pixel. Widened by 3, the 8-pixel pattern spans 24
  // pixels, so black falls on 0-2, 24-26 and so on.
  for (LONG x = 0; x < 96; ++x) ASSERT_EQ(page.White(x, 2), x % 24 >= 3) << x;
}

TEST(BuildHalftoneTable, ShortMatricesRepeatTheirRows) {
  driverrecord::DitherDefinition dither{};
  dither.CellCount = 16;
  dither.MatrixWidth = 4;
  // With an identity tone curve a cell's threshold is simply its rank, here 0 to 240 in steps of
  // 16.
  for (int i = 0; i < 256; ++i) dither.ToneCurve[i] = BYTE(i);
  for (int i = 0; i < 16; ++i) dither.CellRanks[i] = BYTE(i * 16);
  const auto table = BuildHalftoneTable(dither);
  // Level 64 (threshold 128): cell i white when 16 i <= 128, so rows 0 and 1 all white, row 2
  // only its first cell, row 3 black; each row of four cells repeats across 24 pixels.
  const BYTE expected[4] = {0xFF, 0xFF, 0x88, 0x00};
  for (int r = 0; r < kHalftoneRows; ++r)
    for (int b = 0; b < 3; ++b) ASSERT_EQ(table->Levels[64][r][b], expected[r % 4]) << r << " " << b;
}

TEST(GrayBitBlt, ParallelRendersEqualSerialOnes) {
  driverrecord::DitherDefinition coarse = driverrecord::BuiltInDitherDefinition();
  // Rounding thresholds down to multiples of 32 (200 becomes 192) gives a second screen that
  // differs from the default.
  for (auto& t : coarse.ToneCurve) t = BYTE(t / 32 * 32);
  const auto other = BuildHalftoneTable(coarse);
  const Brush8 dots({0x7E, 0xBD, 0xDB, 0xE7, 0xE7, 0xDB, 0xBD, 0x7E});
  // Each call draws on a page of its own, but the tables and the dots record are shared by all
  // threads.
  const auto render = [&](int which) {
    Page page(256, 64, which ? 600 : 300);
    const HalftoneTable& table = which ? *other : DefaultTable();
    const BlitBrush pattern{kBrushPattern, 0x336699, 0, &dots.record};
    const BlitBrush hatch{kBrushHatch, 0x999999, SHORT(which + 2), nullptr};
    GrayBitBlt(page.record, page.target, 0, 0, 0, 0, 256, 64, nullptr, Rop(0xF0), &pattern, Colours(0x202020, 0xC0C0C0),
               table);
    // 0x5A combines pattern and destination by exclusive or, so this result also depends on the
    // fill before it. Starting at x 7 makes it begin inside a byte.
    GrayBitBlt(page.record, page.target, 7, 9, 0, 0, 200, 40, nullptr, Rop(0x5A), &hatch, Colours(0x101010, kWhite),
               table);
    return page.bits;
  };
  const std::vector<BYTE> serial[2] = {render(0), render(1)};
  // The variants must differ, or a thread that picked up the other one's state would go unnoticed.
  ASSERT_NE(serial[0], serial[1]);
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  // Even and odd threads render different variants, so two resolutions, tables and hatches are in
  // use at once.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i)
        if (render(t % 2) != serial[t % 2]) ++mismatches;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

TEST(BlitHelpers, MixesBecomeRop4s) {
  // The low byte is the foreground mix and the high byte the background mix, each translated
  // separately: in 0x0B0D, 0x0D (copy pen) gives 0xF0 and 0x0B (no change) gives 0xAA, hence
  // 0xAAF0.
  const std::pair<MIX, ROP4> cases[] = {
      {0x0D0D, 0xF0F0}, {0x1010, 0xFFFF}, {0x0101, 0x0000}, {0x0B0D, 0xAAF0}, {0x0707, 0x5A5A}};
  for (const auto& [mix, rop4] : cases) EXPECT_EQ(MixToRop4(mix), rop4) << std::hex << mix;
}

TEST(BlitHelpers, IntersectRectl) {
  // The intersection is written back into a, even when it is empty. Rectangles that only share the
  // edge at 10 give left equal to right, which counts as empty.
  struct Case {
    RECTL a, b, result;
    bool nonEmpty;
  } cases[] = {{{0, 0, 10, 10}, {5, 2, 20, 8}, {5, 2, 10, 8}, true},
               {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false},
               {{3, 3, 4, 9}, {0, 0, 100, 100}, {3, 3, 4, 9}, true}};
  for (auto& c : cases) {
    EXPECT_EQ(IntersectRectl(c.a, c.b), c.nonEmpty);
    EXPECT_EQ(std::tie(c.a.left, c.a.top, c.a.right, c.a.bottom),
              std::tie(c.result.left, c.result.top, c.result.right, c.result.bottom));
  }
  // Passing one rectangle as both arguments must work, although the function writes to its first
  // while reading the second.
  RECTL self{1, 2, 3, 4};
  EXPECT_TRUE(IntersectRectl(self, self));
}

TEST(BlitHelpers, BitmapFormatToBpp) {
  // The run-length formats report the depth of their unpacked pixels, and an unknown format gives
  // 0.
  const std::pair<ULONG, ULONG> cases[] = {{BMF_1BPP, 1},   {BMF_4BPP, 4},   {BMF_8BPP, 8},
                                           {BMF_16BPP, 16}, {BMF_24BPP, 24}, {BMF_32BPP, 32},
                                           {BMF_4RLE, 4},   {BMF_8RLE, 8},   {99, 0}};
  for (const auto& [format, bpp] : cases) EXPECT_EQ(BitmapFormatToBpp(format), bpp) << format;
}

}  // namespace
}  // namespace qx71xpgd
