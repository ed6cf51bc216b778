// The blit entries and brushes as the engine calls them: clip batches, source offsets, ROPs,
// mixes, brush realization and strokes on a one-bit page of the engine's test kit, with
// expectations from the raster operation rule, the engine's own drawing or the pattern given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "blit_helpers.h"
#include "brushes.h"
#include "clip_batches.h"
#include "driverrecord/stored_records.h"
#include "entries.h"
#include "pdev.h"
#include "pdev_halftone.h"
#include "drawing_page.h"
#include "platformgdi_testing/kit.h"
#include "settings.h"

namespace qx71xpgd {
namespace {

using platformgdi_testing::ClipPtr;
using platformgdi_testing::MakeClip;
using platformgdi_testing::TestBitmap;

constexpr ULONG kWhite = 0xFFFFFF;

// The same seed and size give the same picture, which the tests use to keep a twin of a page's
// contents before a blit.
void FillRandom(TestBitmap& bitmap, unsigned seed) {
  std::mt19937 random(seed);
  for (LONG y = 0; y < bitmap.so()->sizlBitmap.cy; ++y)
    for (LONG x = 0; x < bitmap.so()->sizlBitmap.cx; ++x) bitmap.SetPixel(x, y, random() & 1);
}

// The black-and-white colour table of a one-bit source.
struct MonoXlate {
  ULONG table[2] = {0, kWhite};
  // The object points into its own table, so a MonoXlate must stay in place while a call uses it;
  // a copy would still refer to the first one's table.
  XLATEOBJ obj{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table};
};

// A grid of `n` small rectangles, ten a row, top to bottom.
std::vector<RECTL> Grid(int n) {
  std::vector<RECTL> rects;
  for (int i = 0; i < n; ++i) {
    // Each rectangle is 5 x 4 with gaps of 4 columns and 2 rows, so a blit that ignores the clip
    // shows up between them. The hundredth is {83, 55, 88, 59}, which still fits the 96 x 64 page.
    const LONG x = 2 + (i % 10) * 9, y = 1 + (i / 10) * 6;
    rects.push_back({x, y, x + 5, y + 4});
  }
  return rects;
}

// Right and bottom are exclusive, as in the engine's rectangles.
bool Inside(const RECTL& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST(ClipWalk, ComplexClipsComeSixtyFourAtATimeAndStopOnAbort) {
  DrawingPage page(96, 64, 300);
  const ClipPtr clip = MakeClip(Grid(100));
  ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
  for (const bool abort : {false, true}) {
    // The status outlives a round, so it is cleared before each walk.
    page.pdev().Status = 0;
    std::vector<std::size_t> batches;
    std::vector<RECTL> seen;
    // The 1 x 1 rectangle is the call's own area. With a complex clip it must not turn up among
    // the batches, which the count of 100 confirms.
    ClipBatches walk(page.pdev(), clip.get(), RECTL{0, 0, 1, 1});
    for (std::span<const RECTL> batch; walk.Next(batch);) {
      batches.push_back(batch.size());
      seen.insert(seen.end(), batch.begin(), batch.end());
      // Set after the first batch was handed out, so that batch is complete and the next call to
      // Next has to end the walk: 64 rectangles, not 64 and 36.
      if (abort) page.pdev().Status |= kAborted;
    }
    const std::vector<std::size_t> expected = abort ? std::vector<std::size_t>{64} : std::vector<std::size_t>{64, 36};
    EXPECT_EQ(batches, expected);
    if (!abort) {
      ASSERT_EQ(seen.size(), 100u);
      // The order of the rectangles is left open; it is enough that each one of the grid was seen.
      // The 16 bytes compared are the four 32-bit edges.
      for (const RECTL& r : Grid(100))
        EXPECT_TRUE(
            std::any_of(seen.begin(), seen.end(), [&](const RECTL& s) { return std::memcmp(&s, &r, 16) == 0; }));
    }
  }
  // The last round left the abort flag set, which would end the walks below before their first
  // rectangle.
  page.pdev().Status = 0;
  // No clip object and a trivial clip stand for the call's own rectangle; a rectangular clip for its bounds.
  const RECTL whole{1, 2, 30, 40};
  const ClipPtr rect = MakeClip({{5, 6, 7, 8}});
  const ClipPtr trivial = MakeClip({});
  // The bounds given here differ from `whole`, so the case also shows that a trivial clip's bounds
  // are not used in place of the call's rectangle.
  platform::gdi::SetClipTrivial(trivial.get(), {0, 0, 96, 64});
  struct Case {
    CLIPOBJ* pco;
    RECTL expected;
  } cases[] = {{nullptr, whole}, {trivial.get(), whole}, {rect.get(), {5, 6, 7, 8}}};
  for (const Case& c : cases) {
    std::vector<RECTL> seen;
    ForEachClipRect(page.pdev(), c.pco, whole, [&](const RECTL& r) {
      seen.push_back(r);
      return true;
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(std::memcmp(&seen[0], &c.expected, sizeof(RECTL)), 0) << c.expected.left;
  }
}

TEST(DrvBitBlt, EachClipRectangleTakesTheSourceAtItsOffsetFromTheTarget) {
  // Both row orders are tried, since a bottom-up source steps through memory backwards while its
  // pixel coordinates stay the same.
  for (const bool topDown : {true, false}) {
    DrawingPage page(96, 64, 300);
    TestBitmap source(64, 48, BMF_1BPP, topDown);
    FillRandom(source, 11);
    MonoXlate xlate;
    const ClipPtr clip = MakeClip(Grid(100));
    RECTL target{10, 5, 66, 45};
    // The source is read at page position - target corner + this offset. Page pixel (11, 7) lies
    // in the grid and takes source pixel (11 - 10 + 3, 7 - 5 + 2) = (4, 4).
    POINTL from{3, 2};
    ASSERT_TRUE(BitBlt(page.so(), source.so(), nullptr, clip.get(), &xlate.obj, &target, &from, nullptr, nullptr,
                       nullptr, 0xCCCC));
    const auto grid = Grid(100);
    for (LONG y = 0; y < 64; ++y) {
      for (LONG x = 0; x < 96; ++x) {
        const bool drawn = Inside(target, x, y) &&
                           std::any_of(grid.begin(), grid.end(), [&](const RECTL& r) { return Inside(r, x, y); });
        // Pixels outside the target or between the clip rectangles must keep the white of the new
        // page.
        const bool white = drawn ? source.Pixel(x - target.left + from.x, y - target.top + from.y) == 1 : true;
        ASSERT_EQ(page.White(x, y), white) << "top-down " << topDown << " at " << x << "," << y;
      }
    }
  }
}

TEST(DrvBitBlt, ARectangleClipCuttingTheLeftEdgeKeepsTheSourceInPlace) {
  // Copy, XOR, AND, OR and inverted copy. All but the first and last also depend on the page, so
  // the page starts with random bits.
  for (const BYTE rop3 : {0xCC, 0x66, 0x88, 0xEE, 0x33}) {
    DrawingPage page(96, 32, 300);
    FillRandom(page.bitmap(), 5);
    const auto before = page.Bits();
    TestBitmap pageCopy(96, 32, BMF_1BPP);
    FillRandom(pageCopy, 5);
    TestBitmap source(48, 24, BMF_1BPP);
    FillRandom(source, 9);
    MonoXlate xlate;
    // The clip cuts eight columns off the target, which starts at 12. The first drawn column, 20,
    // must take source column 20 - 12 + 1 = 9 and not the first one, 1.
    const ClipPtr clip = MakeClip({{20, 0, 90, 30}});
    ASSERT_EQ(clip->iDComplexity, DC_RECT);
    RECTL target{12, 4, 52, 20};
    POINTL from{1, 0};
    // The same ROP3 goes into both halves of the ROP4 (0x66 becomes 0x6666), so no mask is needed.
    ASSERT_TRUE(BitBlt(page.so(), source.so(), nullptr, clip.get(), &xlate.obj, &target, &from, nullptr, nullptr,
                       nullptr, ROP4(rop3) << 8 | rop3));
    for (LONG y = 0; y < 32; ++y) {
      for (LONG x = 0; x < 96; ++x) {
        const int d = int(pageCopy.Pixel(x, y));
        int expected = d;
        if (Inside(target, x, y) && x >= 20) {
          const int s = int(source.Pixel(x - target.left + from.x, y - target.top + from.y));
          // A ROP3 is a truth table whose bit number is 4 * pattern + 2 * source + destination.
          // For 0x66 with source 1 and destination 0 that is bit 6, which is set: white. With
          // destination 1 it is bit 7, which is clear: black.
          expected = (rop3 >> (4 * 1 + 2 * s + d)) & 1;  // no brush: the pattern is white
        }
        ASSERT_EQ(int(page.bitmap().Pixel(x, y)), expected)
            << std::hex << int(rop3) << std::dec << " " << x << "," << y;
      }
    }
  }
}

TEST(DrvBitBlt, HalvesThatDifferAreTheEnginesBlit) {
  DrawingPage page(64, 32, 300);
  TestBitmap engineOnly(64, 32, BMF_1BPP);
  // The engine's bitmap starts white like the new page, so that any difference comes from the
  // blit.
  engineOnly.Fill(1);
  TestBitmap source(64, 32, BMF_1BPP), mask(64, 32, BMF_1BPP);
  FillRandom(source, 3);
  FillRandom(mask, 4);
  MonoXlate xlate;
  RECTL target{4, 2, 60, 30};
  POINTL from{0, 0}, maskAt{1, 1};
  // The low half, 0xCC, copies the source where the mask is 1; the high half, 0xAA, keeps the page
  // where it is 0. The engine's own blit of the same arguments gives the expected picture.
  ASSERT_TRUE(BitBlt(page.so(), source.so(), mask.so(), nullptr, &xlate.obj, &target, &from, &maskAt, nullptr, nullptr,
                     0xAACC));
  ASSERT_TRUE(EngBitBlt(engineOnly.so(), source.so(), mask.so(), nullptr, &xlate.obj, &target, &from, &maskAt, nullptr,
                        nullptr, 0xAACC));
  std::size_t black = 0;
  for (LONG y = 0; y < 32; ++y) {
    for (LONG x = 0; x < 64; ++x) {
      ASSERT_EQ(page.bitmap().Pixel(x, y), engineOnly.Pixel(x, y)) << x << "," << y;
      black += page.White(x, y) ? 0 : 1;
    }
  }
  // Without this, two pages left blank would count as equal.
  EXPECT_GT(black, 0u);
}

TEST(DrvPaint, TheMixBecomesTheRop) {
  // The mixes are copy pen, white, no-op and black. In the last three the brush has the opposite
  // colour of the expected result, so painting with the brush regardless of the mix would fail.
  struct Case {
    MIX mix;
    ULONG pageBefore;  // 1 white, 0 black
    ULONG brush;
    ULONG inside;  // the clip's pixels after
  } cases[] = {{0x0D0D, 1, 0x000000, 0}, {0x1010, 0, 0x000000, 1}, {0x0B0B, 0, kWhite, 0}, {0x0101, 1, kWhite, 0}};
  for (const Case& c : cases) {
    DrawingPage page(64, 32, 300);
    page.bitmap().Fill(c.pageBefore);
    const auto brush = platformgdi_testing::SolidBrush(c.brush, page.so());
    const ClipPtr clip = MakeClip({});
    platform::gdi::SetClipTrivial(clip.get(), {8, 4, 40, 20});
    POINTL origin{0, 0};
    ASSERT_TRUE(Paint(page.so(), clip.get(), brush.get(), &origin, c.mix));
    // Paint changes the caller's clip object itself, so its complexity is read after the call.
    EXPECT_EQ(clip->iDComplexity, DC_RECT) << "a trivial clip of one rectangle is told as such";
    for (LONG y = 0; y < 32; ++y)
      for (LONG x = 0; x < 64; ++x)
        ASSERT_EQ(page.bitmap().Pixel(x, y), Inside({8, 4, 40, 20}, x, y) ? c.inside : c.pageBefore)
            << std::hex << c.mix << std::dec << " " << x << "," << y;
  }
}

// A pattern brush over `pattern` with the colours of its 0 and 1 bits.
struct PatternBrush {
  // The order of the members matters: they are initialized as declared, the xlate points to the
  // table, and the brush is created from the xlate.
  ULONG table[2];
  XLATEOBJ xlate;
  platformgdi_testing::BrushPtr brush;
  PatternBrush(SURFOBJ* target, SURFOBJ* pattern, ULONG zero, ULONG one)
      : table{zero, one},
        xlate{0, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table},
        brush(platform::gdi::CreatePatternBrush(target, pattern, &xlate)) {}
  // Asks the engine for the driver's realization, which is made on the first request. Null means
  // that it failed; the result belongs to the brush and must not be used after it.
  const RealizedBrush* Realized() const { return static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush.get())); }
};

TEST(DrvRealizeBrush, PatternsAreStoredTopRowFirst) {
  DrawingPage page(64, 32, 300);
  {
    // 8 x 8: each row's byte doubled, the tile repeated after eight rows.
    const BYTE rows[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    TestBitmap pattern(8, 8, BMF_1BPP);
    for (LONG r = 0; r < 8; ++r) static_cast<BYTE*>(pattern.so()->pvScan0)[r * pattern.so()->lDelta] = rows[r];
    PatternBrush brush(page.so(), pattern.so(), 0x112233, 0x445566);
    const RealizedBrush* realized = brush.Realized();
    ASSERT_NE(realized, nullptr);
    // The first colour belongs to the pattern's 1 bits and the second to its 0 bits, the reverse
    // of the order in the colour table.
    EXPECT_EQ(realized->FirstColour, 0x445566u);
    EXPECT_EQ(realized->SecondColour, 0x112233u);
    EXPECT_EQ(realized->Width, 8);
    EXPECT_EQ(realized->Height, 8);
    EXPECT_NE(realized->PatternMarker, nullptr);
    // The hatch styles run from 0 to 5, so a greater value together with a set marker tells a
    // pattern from a hatch.
    EXPECT_GT(realized->HatchStyle, 5);
    // An 8 x 8 pattern is stored as 16 rows of two bytes. Row 9 repeats row 1, so bytes 18 and 19
    // are both 0x42.
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(realized->PatternBits()[2 * r], rows[r % 8]) << r;
      EXPECT_EQ(realized->PatternBits()[2 * r + 1], rows[r % 8]) << r;
    }
  }
  {
    // A bottom-up 8 x 16 pattern: its top image row first, one byte a row.
    TestBitmap pattern(8, 16, BMF_1BPP, false);
    // In a bottom-up bitmap pvScan0 is the top image row and lDelta is negative, so r counts from
    // the top here too. The rows hold 0x01, 0x11 and so on to 0xF1, each a different value.
    for (LONG r = 0; r < 16; ++r)
      static_cast<BYTE*>(pattern.so()->pvScan0)[r * pattern.so()->lDelta] = BYTE(r * 16 + 1);
    PatternBrush brush(page.so(), pattern.so(), 0, kWhite);
    const RealizedBrush* realized = brush.Realized();
    ASSERT_NE(realized, nullptr);
    EXPECT_EQ(realized->Height, 16);
    // With 16 rows the stride is one byte, not the two bytes of the 8 x 8 case.
    for (int r = 0; r < 16; ++r) EXPECT_EQ(realized->PatternBits()[r], BYTE(r * 16 + 1)) << r;
  }
  {
    // Narrower than a byte: tiled to eight pixels, so the row engine has a byte period.
    TestBitmap pattern(4, 2, BMF_1BPP);
    auto* bits = static_cast<BYTE*>(pattern.so()->pvScan0);
    // Only the upper four bits belong to the pattern: 1010 repeated gives 0xAA, and 0011 in the
    // next row gives 0x33.
    bits[0] = 0xA0;
    bits[pattern.so()->lDelta] = 0x30;
    PatternBrush brush(page.so(), pattern.so(), 0, kWhite);
    const RealizedBrush* realized = brush.Realized();
    ASSERT_NE(realized, nullptr);
    EXPECT_EQ(realized->Width, 8);
    EXPECT_EQ(realized->PatternBits()[0], 0xAA);
    EXPECT_EQ(realized->PatternBits()[1], 0x33);
  }
  {
    // A colour pattern goes through the engine to black and white and keeps those colours.
    TestBitmap pattern(8, 8, BMF_24BPP);
    // A black diagonal on white, so each row has a single 0 bit at its own place: row 0 becomes
    // 0x7F, row 3 becomes 0xEF.
    for (LONG y = 0; y < 8; ++y)
      for (LONG x = 0; x < 8; ++x) pattern.SetPixel(x, y, x == y ? 0x000000 : 0xFFFFFF);
    std::unique_ptr<XLATEOBJ, decltype(&platform::gdi::DeleteXlate)> xlate(
        platform::gdi::CreateXlate(nullptr, BMF_24BPP, nullptr, BMF_1BPP), &platform::gdi::DeleteXlate);
    platformgdi_testing::BrushPtr brush(platform::gdi::CreatePatternBrush(page.so(), pattern.so(), xlate.get()));
    const auto* realized = static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush.get()));
    ASSERT_NE(realized, nullptr);
    EXPECT_EQ(realized->FirstColour, kWhite);
    EXPECT_EQ(realized->SecondColour, 0u);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(realized->PatternBits()[2 * r], BYTE(~(0x80 >> r))) << r;
  }
  // A hatch keeps its style; its pattern is the engine's, its lines in the first colour.
  const auto hatch = platformgdi_testing::HatchBrush(HS_BDIAGONAL, 0x000000, kWhite, page.so());
  const auto* realized = static_cast<const RealizedBrush*>(BRUSHOBJ_pvGetRbrush(hatch.get()));
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(realized->HatchStyle, HS_BDIAGONAL);
  EXPECT_EQ(realized->FirstColour, 0u);
  EXPECT_EQ(realized->SecondColour, kWhite);
  EXPECT_EQ(realized->PatternMarker, nullptr);
}

TEST(GetBrushColor, SolidRealizedAndMissingBrushes) {
  DrawingPage page(64, 32, 300);
  struct Case {
    ROP4 rop4;
    ULONG colour;
  } none[] = {{0xF0F0, kWhite}, {0x0000, 0}, {0x00F0, 0}, {0xFF00, 0}};
  for (const Case& c : none) {
    // Neither black nor white, so a colour that the call leaves unset is noticed.
    ULONG colour = 7;
    const RealizedBrush* realized = nullptr;
    // With no brush, a plain pattern copy in both halves gives white; the other codes listed give
    // black. The answer is 1 in each case, which means there is something to draw with.
    EXPECT_EQ(GetBrushColor(page.pdev(), nullptr, colour, realized, c.rop4), 1) << std::hex << c.rop4;
    EXPECT_EQ(colour, c.colour) << std::hex << c.rop4;
  }
  const auto solid = platformgdi_testing::SolidBrush(0x808080, page.so());
  ULONG colour = 0;
  const RealizedBrush* realized = nullptr;
  EXPECT_EQ(GetBrushColor(page.pdev(), solid.get(), colour, realized, 0xF0F0), 1);
  EXPECT_EQ(colour, 0x808080u);
  // A solid brush is told by its colour alone, so the realization stays null.
  EXPECT_EQ(realized, nullptr);

  // A brush for a surface that is not the driver's cannot be realized: its blit draws nothing
  // and still succeeds.
  TestBitmap foreign(64, 32, BMF_1BPP);
  TestBitmap pattern(8, 8, BMF_1BPP);
  PatternBrush unrealizable(foreign.so(), pattern.so(), 0, kWhite);
  // The answer 0 means that the brush can't be used, and BitBlt below must turn it into a success
  // that leaves the page white.
  EXPECT_EQ(GetBrushColor(page.pdev(), unrealizable.brush.get(), colour, realized, 0xF0F0), 0);
  RECTL all{0, 0, 64, 32};
  EXPECT_TRUE(BitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, unrealizable.brush.get(),
                     nullptr, 0xF0F0));
  for (LONG y = 0; y < 32; ++y)
    for (LONG x = 0; x < 64; ++x) ASSERT_TRUE(page.White(x, y));
}

TEST(DrvBitBlt, HatchAndPatternBrushesComeFromTheirRealization) {
  {
    // At 600 dpi the horizontal hatch is three black rows every 48.
    DrawingPage page(96, 100, 600);
    const auto hatch = platformgdi_testing::HatchBrush(HS_HORIZONTAL, 0x000000, kWhite, page.so());
    RECTL all{0, 0, 96, 100};
    ASSERT_TRUE(
        BitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, hatch.get(), nullptr, 0xF0F0));
    // Rows 45 to 47 are black, then 93 to 95: y / 3 numbers the groups of three rows, and the last
    // of every 16 groups is the line. The 100 rows cover two periods.
    for (LONG y = 0; y < 100; ++y)
      for (LONG x = 0; x < 96; ++x) ASSERT_EQ(page.White(x, y), (y / 3) % 16 != 15) << x << "," << y;
  }
  {
    // An 8 x 8 pattern at 300 dpi tiles the page from its origin, 1 bits white, 0 bits black.
    DrawingPage page(64, 40, 300);
    TestBitmap pattern(8, 8, BMF_1BPP);
    FillRandom(pattern, 21);
    PatternBrush brush(page.so(), pattern.so(), 0, kWhite);
    // The area starts off the pattern's grid on purpose. Its corner (5, 3) must show pattern pixel
    // (5, 3); a tile anchored to the area would show (0, 0).
    RECTL area{5, 3, 60, 37};
    ASSERT_TRUE(BitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &area, nullptr, nullptr, brush.brush.get(),
                       nullptr, 0xF0F0));
    for (LONG y = 0; y < 40; ++y)
      for (LONG x = 0; x < 64; ++x)
        ASSERT_EQ(page.White(x, y), Inside(area, x, y) ? pattern.Pixel(x % 8, y % 8) == 1 : true) << x << "," << y;
  }
}

TEST(DrvCopyBits, OneBitSourcesCopyAndDeeperOnesStretchOneToOne) {
  DrawingPage page(64, 32, 300);
  TestBitmap mono(64, 32, BMF_1BPP);
  FillRandom(mono, 8);
  MonoXlate xlate;
  RECTL target{8, 4, 40, 28};
  POINTL from{2, 1};
  ASSERT_TRUE(CopyBits(page.so(), mono.so(), nullptr, &xlate.obj, &target, &from));
  for (LONG y = 0; y < 32; ++y)
    for (LONG x = 0; x < 64; ++x)
      ASSERT_EQ(page.White(x, y), Inside(target, x, y) ? mono.Pixel(x - 8 + 2, y - 4 + 1) == 1 : true);

  DrawingPage deep(64, 32, 300);
  TestBitmap colour(32, 16, BMF_24BPP);
  colour.Fill(0xFFFFFF);
  // One black row on white. Source row 5 placed at y = 10 must land on page row 15 and leave row
  // 14 white, so a shift or a change of scale is seen.
  for (LONG x = 0; x < 32; ++x) colour.SetPixel(x, 5, 0x000000);
  std::unique_ptr<XLATEOBJ, decltype(&platform::gdi::DeleteXlate)> toPage(
      platform::gdi::CreateXlate(nullptr, BMF_24BPP, nullptr, BMF_1BPP), &platform::gdi::DeleteXlate);
  // The same 32 x 16 size as the source, so the stretch path runs at a scale of one.
  RECTL place{10, 10, 42, 26};
  POINTL origin{0, 0};
  ASSERT_TRUE(CopyBits(deep.so(), colour.so(), nullptr, toPage.get(), &place, &origin));
  for (LONG x = 10; x < 42; ++x) {
    EXPECT_FALSE(deep.White(x, 15)) << x;
    EXPECT_TRUE(deep.White(x, 14)) << x;
  }

  // Neither surface the driver's: refused.
  TestBitmap other(64, 32, BMF_1BPP);
  EXPECT_FALSE(CopyBits(other.so(), mono.so(), nullptr, &xlate.obj, &target, &from));
}

TEST(DrvStrokePath, BlackPensDarkenAndWhitePensLightenOnlyTheirLine) {
  // The middle colour is neither black nor white and must still give a solid black line, with no
  // halftone gaps.
  for (const ULONG pen : {0x000000u, 0x336699u, kWhite}) {
    DrawingPage page(96, 48, 300);
    FillRandom(page.bitmap(), 17);
    // `before` is filled from the page's seed and serves as its earlier contents; `line` receives
    // the reference stroke.
    TestBitmap before(96, 48, BMF_1BPP), line(96, 48, BMF_1BPP);
    FillRandom(before, 17);
    line.Fill(1);
    platformgdi_testing::PathBuilder path;
    path.MoveTo(5.5, 10.5).LineTo(90.5, 40.5).LineTo(30.5, 44.5);
    LINEATTRS attrs{};
    // With no flags set the line is cosmetic, and its width is read from the integer member.
    attrs.elWidth.l = 1;
    const auto black = platformgdi_testing::SolidBrush(0, line.so());
    POINTL origin{0, 0};
    // Black on a white bitmap, so the 0 bits mark exactly the pixels that the engine gives this
    // path. The driver's stroke must change those and no others.
    ASSERT_TRUE(EngStrokePath(line.so(), path.get(), nullptr, nullptr, black.get(), &origin, &attrs, 0x0D0D));
    const auto brush = platformgdi_testing::SolidBrush(pen, page.so());
    ASSERT_TRUE(StrokePath(page.so(), path.get(), nullptr, nullptr, brush.get(), &origin, &attrs, 0x0D0D));
    EXPECT_EQ(brush->iSolidColor, pen) << "the caller's brush is left as it was";
    std::size_t onLine = 0;
    for (LONG y = 0; y < 48; ++y) {
      for (LONG x = 0; x < 96; ++x) {
        const bool lined = line.Pixel(x, y) == 0;
        onLine += lined;
        const bool was = before.Pixel(x, y) == 1;
        ASSERT_EQ(page.White(x, y), lined ? pen == kWhite : was) << std::hex << pen << std::dec << " " << x << "," << y;
      }
    }
    // Shows that the reference line was really drawn; on an empty one the loop would check nothing
    // but the background.
    EXPECT_GT(onLine, 100u);
  }
}

// Renders a page of gray fills, a hatch, a pattern and a clipped one-bit source.
std::vector<BYTE> RenderDocument(DrawingPage& page, SURFOBJ* pattern, SURFOBJ* source) {
  // The page is cleared first, so that repeated renders start alike and can be compared byte for
  // byte.
  page.bitmap().Fill(1);
  BuildPdevHalftone(page.pdev());  // the document starts
  const ClipPtr clip = MakeClip(Grid(100));
  // Five greys from 0x20 to 0xE0. The bands are 24 wide but start about 16 apart, at x = 10, 26,
  // 42, 58 and 74, so each later one covers the edge of the one before.
  for (ULONG gray = 0x20; gray < 0x100; gray += 0x30) {
    const auto brush = platformgdi_testing::SolidBrush(gray * 0x010101, page.so());
    RECTL band{LONG(gray / 3), 0, LONG(gray / 3) + 24, 64};
    EXPECT_TRUE(BitBlt(page.so(), nullptr, nullptr, clip.get(), nullptr, &band, nullptr, nullptr, brush.get(), nullptr,
                       0xF0F0));
  }
  const auto hatch = platformgdi_testing::HatchBrush(HS_DIAGCROSS, 0x404040, 0xC0C0C0, page.so());
  // The ROP 0x5A used below is pattern XOR page, so the result also depends on the greys already
  // drawn in the lower half.
  RECTL lower{0, 32, 96, 64};
  EXPECT_TRUE(
      BitBlt(page.so(), nullptr, nullptr, nullptr, nullptr, &lower, nullptr, nullptr, hatch.get(), nullptr, 0x5A5A));
  PatternBrush brush(page.so(), pattern, 0x202020, 0xE0E0E0);
  MonoXlate xlate;
  RECTL middle{20, 10, 80, 50};
  POINTL from{0, 0};
  // The ROP 0xE2 takes the pattern where the source is 1 and keeps the page where it is 0, so
  // brush, source and page all count in the result.
  EXPECT_TRUE(BitBlt(page.so(), source, nullptr, clip.get(), &xlate.obj, &middle, &from, nullptr, brush.brush.get(),
                     nullptr, 0xE2E2));
  return page.Bits();
}

TEST(Documents, TwoScreensDrawnInParallelEqualTheirSerialRenders) {
  TestBitmap pattern(8, 8, BMF_1BPP), source(64, 48, BMF_1BPP);
  FillRandom(pattern, 1);
  FillRandom(source, 2);
  DrawingPage plain(96, 64, 300), contrast(96, 64, 600);
  // Done before the first render, because each render builds the page's halftone anew from these
  // settings.
  AdjustToneCurve(contrast.pdev().Resolved.Dither, 40);
  const std::vector<BYTE> expected[2] = {RenderDocument(plain, pattern.so(), source.so()),
                                         RenderDocument(contrast, pattern.so(), source.so())};
  // The two expected pages must differ, otherwise a screen that leaks from one page into the other
  // would go unnoticed.
  ASSERT_NE(expected[0], expected[1]);
  std::vector<std::thread> threads;
  // A plain array gives each thread its own element to write. A vector<bool> would pack both into
  // shared storage and make the writes a data race.
  bool equal[2] = {true, true};
  DrawingPage* pages[2] = {&plain, &contrast};
  for (int t = 0; t < 2; ++t) {
    // The index is captured by value, since the loop goes on to change t while the thread runs.
    // Each thread draws on its own page; the pattern and the source are shared by both.
    threads.emplace_back([&, t] {
      // Fifty rounds give the threads time to overlap, and a thread stops at its first mismatch so
      // that its result stays false.
      for (int round = 0; round < 50 && equal[t]; ++round)
        equal[t] = RenderDocument(*pages[t], pattern.so(), source.so()) == expected[t];
    });
  }
  // The results may be read only after both threads have been joined.
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(equal[0]);
  EXPECT_TRUE(equal[1]);
}

}  // namespace
}  // namespace qx71xpgd
