// The stretch and text entries as the engine calls them: DrvStretchBlt's row orders and colour
// tables, the stretch path's palettes and brushes, and DrvTextOut's colours, placement and
// rectangles, on a one-bit page of the engine's test kit; expectations from the source pixels
// and the screen's stored matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "drawing_page.h"
#include "entries.h"
#include "page_fixture.h"
#include "platformgdi/ddi_text.h"
#include "text_entries.h"
#include "text_stretch_blt.h"

namespace qx71xpgd {
namespace {

using platformgdi_testing::ClipPtr;
using platformgdi_testing::MakeClip;
using platformgdi_testing::SolidBrush;
using platformgdi_testing::TestBitmap;

int GrayOfRgb(ULONG rgb) { return (3 * ((rgb >> 16) & 0xFF) + 6 * ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 10; }

bool Inside(const RECTL& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST(DrvStretchBlt, BothRowOrdersComeOutUpright) {
  for (const bool topDown : {true, false}) {
    TestBitmap source(7, 5, BMF_24BPP, topDown);
    std::mt19937 random(4);
    for (LONG y = 0; y < 5; ++y)
      for (LONG x = 0; x < 7; ++x) source.SetPixel(x, y, random() & 0xFFFFFF);
    DrawingPage page(64, 32, 600);
    RECTL dest{5, 3, 26, 18}, src{0, 0, 7, 5};  // three times larger
    ASSERT_TRUE(StretchBlt(page.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr,
                           COLORONCOLOR));
    for (LONG y = 0; y < 32; ++y)
      for (LONG x = 0; x < 64; ++x) {
        const bool black =
            Inside(dest, x, y) && GrayOfRgb(source.Pixel((x - dest.left) / 3, (y - dest.top) / 3)) < Cell(x, y);
        ASSERT_EQ(page.White(x, y), !black) << "top-down " << topDown << " at " << x << "," << y;
      }
    EXPECT_EQ(page.pdev().Page.PageDrawn, 1);
  }
}

TEST(DrvStretchBlt, EveryDepthThroughItsColourTable) {
  // Levels exact in 5-5-5; an indexed source's table maps index i to gray levels[i].
  const int levels[] = {0, 248, 96, 160};
  const int image[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
  struct Case {
    ULONG format;
    int depth;
  } cases[] = {{BMF_1BPP, 1}, {BMF_4BPP, 4}, {BMF_8BPP, 8}, {BMF_16BPP, 16}, {BMF_24BPP, 24}, {BMF_32BPP, 32}};
  for (const Case& c : cases) {
    const int entries = c.depth == 1 ? 2 : 4;
    TestBitmap source(4, 2, c.format, false);
    ULONG table[4];
    for (int i = 0; i < 4; ++i) table[i] = ULONG(levels[i]) * 0x010101;
    for (LONG y = 0; y < 2; ++y)
      for (LONG x = 0; x < 4; ++x) {
        const int index = image[y][x] % entries, g = levels[index];
        const ULONG value = c.depth <= 8 ? ULONG(index) : c.depth == 16 ? ULONG((g >> 3) * 0x421) : ULONG(g) * 0x010101;
        source.SetPixel(x, y, value);
      }
    XLATEOBJ xlate{0, XO_TABLE, PAL_INDEXED, PAL_RGB, ULONG(entries), table};
    DrawingPage page(32, 8, 600);
    RECTL dest{4, 2, 20, 6}, src{0, 0, 4, 2};
    ASSERT_TRUE(StretchBlt(page.so(), source.so(), nullptr, nullptr, c.depth <= 8 ? &xlate : nullptr, nullptr, nullptr,
                           &dest, &src, nullptr, COLORONCOLOR));
    for (LONG y = 0; y < 8; ++y)
      for (LONG x = 0; x < 32; ++x) {
        const bool black = Inside(dest, x, y) && levels[image[(y - 2) / 2][(x - 4) / 4] % entries] < Cell(x, y);
        ASSERT_EQ(page.White(x, y), !black) << "depth " << c.depth << " at " << x << "," << y;
      }
  }
}

TEST(DrvStretchBlt, AnUpsideDownDestinationIsLeftTheRightWayUp) {
  TestBitmap source(4, 4, BMF_24BPP);
  source.Fill(0);
  DrawingPage page(32, 16, 600);
  RECTL dest{2, 12, 10, 4}, src{0, 0, 4, 4};
  ASSERT_TRUE(StretchBlt(page.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr,
                         COLORONCOLOR));
  EXPECT_EQ(dest.top, 4);
  EXPECT_EQ(dest.bottom, 12);
  EXPECT_FALSE(page.White(2, 4));
  EXPECT_FALSE(page.White(9, 11));
  EXPECT_TRUE(page.White(2, 3));
}

TEST(DrvStretchBlt, SourcesWithoutAColourTableAreBlackAndWhiteOrGray) {
  // A one-bit source's 0 is black and 1 white; an 8-bit source's index is its gray.
  TestBitmap mono(2, 1, BMF_1BPP);
  mono.SetPixel(1, 0, 1);
  TestBitmap gray(3, 1, BMF_8BPP);
  gray.SetPixel(0, 0, 0);
  gray.SetPixel(1, 0, 255);
  gray.SetPixel(2, 0, 128);
  struct Case {
    TestBitmap* source;
    std::vector<int> grays;
  } cases[] = {{&mono, {0, 255}}, {&gray, {0, 255, 128}}};
  for (const Case& c : cases) {
    DrawingPage page(64, 16, 600);
    const LONG n = LONG(c.grays.size());
    RECTL dest{0, 0, 16 * n, 16}, src{0, 0, n, 1};
    ASSERT_TRUE(StretchBlt(page.so(), c.source->so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr,
                           COLORONCOLOR));
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 16 * n; ++x) ASSERT_EQ(page.White(x, y), c.grays[x / 16] >= Cell(x, y)) << x << "," << y;
  }
}

TEST(DrvStretchBlt, AMirroredDestinationIsTheEnginesStretch) {
  TestBitmap source(8, 4, BMF_24BPP);
  for (LONG x = 0; x < 8; ++x)
    for (LONG y = 0; y < 4; ++y) source.SetPixel(x, y, x < 3 ? 0 : 0xFFFFFF);
  DrawingPage page(32, 8, 600), engine(32, 8, 600);
  RECTL dest{20, 0, 4, 4}, src{0, 0, 8, 4};
  RECTL same = dest, sameSrc = src;
  ASSERT_TRUE(StretchBlt(page.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr,
                         COLORONCOLOR));
  ASSERT_TRUE(EngStretchBlt(engine.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &same, &sameSrc,
                            nullptr, COLORONCOLOR));
  EXPECT_EQ(page.Bits(), engine.Bits());
  EXPECT_NE(page.Bits(), DrawingPage(32, 8, 600).Bits());
}

TEST(TextStretchBlt, PalettesAndBrushes) {
  TestBitmap glyph(8, 2, BMF_1BPP);
  for (LONG x = 0; x < 8; ++x) glyph.SetPixel(x, 0, 1);  // row 0 ink, row 1 none
  RECTL dest{8, 4, 16, 6}, src{0, 0, 8, 2};
  ULONG colours[2] = {kWhite, kBlack};
  {
    // Neither a colour table nor a palette: nothing drawn, unless the caller allows it.
    DrawingPage page(32, 8, 600);
    EXPECT_FALSE(
        TextStretchBlt(page.so(), glyph.so(), nullptr, nullptr, &dest, &src, nullptr, nullptr, ROP3_SRCCOPY << 16, 0));
    EXPECT_EQ(page.Bits(), DrawingPage(32, 8, 600).Bits());
    EXPECT_TRUE(TextStretchBlt(page.so(), glyph.so(), nullptr, nullptr, &dest, &src, nullptr, nullptr,
                               ROP3_SRCCOPY << 16, kStretchNoPalette));
    EXPECT_FALSE(page.White(8, 5));  // the 0 bits black, the 1 bits white
    EXPECT_TRUE(page.White(8, 4));
  }
  {
    // The given palette in text mode: ink black, the page kept under the 0 bits.
    DrawingPage page(32, 8, 600);
    page.bitmap().Fill(0);
    page.bitmap().SetPixel(9, 5, 1);
    ASSERT_TRUE(TextStretchBlt(page.so(), glyph.so(), nullptr, nullptr, &dest, &src, colours, nullptr,
                               ROP3_SRCCOPY << 16, kStretchTextMode));
    EXPECT_TRUE(page.White(9, 5));
  }
  // A solid brush is the pattern of a pattern copy, the same halftone as the driver's blit
  // fills with, anchored to the page; any other brush leaves it white.
  for (const ULONG brushColour : {kBlack, 0x808080u, 0xFFFFFFFF}) {
    DrawingPage page(64, 24, 600), fill(64, 24, 600);
    BRUSHOBJ brush{brushColour, nullptr, 0};
    RECTL wide{3, 1, 61, 23}, wideSrc{0, 0, 8, 2};
    ASSERT_TRUE(TextStretchBlt(page.so(), glyph.so(), nullptr, nullptr, &wide, &wideSrc, colours, &brush,
                               ROP3_PATCOPY << 16, 0));
    if (brushColour != 0xFFFFFFFF) {
      ASSERT_TRUE(
          BitBlt(fill.so(), nullptr, nullptr, nullptr, nullptr, &wide, nullptr, nullptr, &brush, nullptr, 0xF0F0));
    }
    EXPECT_EQ(page.Bits(), fill.Bits()) << std::hex << brushColour;
  }
}

// A glyph bitmap of `rows` (one byte a row, 8 pixels wide) with its origin.
std::vector<BYTE> Glyph(std::vector<BYTE> rows, POINTL origin) {
  std::vector<BYTE> buffer(sizeof(GLYPHBITS) + rows.size());
  GLYPHBITS g{origin, {8, LONG(rows.size())}, {0}};
  std::memcpy(buffer.data(), &g, offsetof(GLYPHBITS, aj));
  std::memcpy(buffer.data() + offsetof(GLYPHBITS, aj), rows.data(), rows.size());
  return buffer;
}

// A string of `count` glyphs of a solid 8 x 8 block, each given its position, drawn by the driver.
struct BlockString {
  std::vector<BYTE> bits = Glyph(std::vector<BYTE>(8, 0xFF), {0, -8});
  GLYPHDEF def{};
  std::vector<GLYPHPOS> positions;
  STROBJ obj{};

  BlockString(std::vector<POINTL> at, ULONG charInc, FLONG accel, RECTL box) {
    def.pgb = reinterpret_cast<GLYPHBITS*>(bits.data());
    for (const POINTL& p : at) positions.push_back({0, &def, p});
    obj = {ULONG(positions.size()), accel, charInc, box, positions.data(), nullptr};
  }
};

// Columns of row `y` with ink, as runs "left-right".
std::string InkRuns(DrawingPage& page, LONG width, LONG y) {
  std::string out;
  for (LONG x = 0; x < width;) {
    if (page.White(x, y)) {
      ++x;
      continue;
    }
    const LONG start = x;
    while (x < width && !page.White(x, y)) ++x;
    out += std::to_string(start) + "-" + std::to_string(x - 1) + " ";
  }
  return out;
}

TEST(DrvTextOut, AdvancesPlacementAndClip) {
  ASSERT_GT(Cell(0, 4), 0);
  const auto black = SolidBrush(kBlack);
  struct Case {
    const char* what;
    std::vector<POINTL> at;
    ULONG charInc;
    FLONG accel;
    RECTL clip;
    const char* runs;  // on row 4
  } cases[] = {
      {"reversed 12-pixel advance",
       {{40, 8}, {0, 0}, {0, 0}},
       12,
       SO_HORIZONTAL | SO_REVERSED,
       {0, 0, 64, 16},
       "16-23 28-35 40-47 "},
      {"own positions without an advance",
       {{2, 8}, {20, 8}, {33, 8}},
       0,
       SO_HORIZONTAL,
       {0, 0, 64, 16},
       "2-9 20-27 33-40 "},
      {"nothing left of the clip", {{2, 8}, {20, 8}}, 0, SO_HORIZONTAL, {5, 0, 24, 16}, "5-9 20-23 "},
  };
  for (const Case& c : cases) {
    DrawingPage page(64, 16, 600);
    BlockString string(c.at, c.charInc, c.accel, {0, 0, 64, 16});
    const ClipPtr clip = MakeClip({c.clip});
    ASSERT_TRUE(TextOut(page.so(), &string.obj, nullptr, clip.get(), nullptr, nullptr, black.get(), nullptr, nullptr,
                        R2_COPYPEN | R2_COPYPEN << 8))
        << c.what;
    EXPECT_EQ(InkRuns(page, 64, 4), c.runs) << c.what;
  }
}

TEST(DrvTextOut, TextColoursAndExtraRectangles) {
  // The background entry is the opposite of the text colour, and is never drawn.
  for (const ULONG colour : {kWhite, kBlack, 0x0000FFu}) {
    DrawingPage page(64, 16, 600);
    page.bitmap().Fill(colour == kWhite ? 0 : 1);
    const auto before = page.Bits();
    const auto fore = SolidBrush(colour);
    BlockString string({{8, 12}}, 0, SO_HORIZONTAL, {8, 4, 16, 12});
    ASSERT_TRUE(TextOut(page.so(), &string.obj, nullptr, nullptr, nullptr, nullptr, fore.get(), nullptr, nullptr,
                        R2_COPYPEN | R2_COPYPEN << 8));
    EXPECT_EQ(page.pdev().TextColours[0], colour == kWhite ? kBlack : kWhite);
    EXPECT_EQ(page.pdev().TextColours[1], colour);
  }
  // Two extra rectangles then an all-zero one: two blits, the one after the end not drawn.
  DrawingPage page(64, 16, 600);
  const auto black = SolidBrush(kBlack);
  RECTL extra[] = {{0, 0, 8, 2}, {16, 0, 24, 2}, {0, 0, 0, 0}, {32, 0, 40, 2}};
  BlockString string({{48, 12}}, 0, SO_HORIZONTAL, {48, 4, 56, 12});
  ASSERT_TRUE(TextOut(page.so(), &string.obj, nullptr, nullptr, extra, nullptr, black.get(), nullptr, nullptr,
                      R2_COPYPEN | R2_COPYPEN << 8));
  EXPECT_EQ(InkRuns(page, 64, 1), "0-7 16-23 ");
}

TEST(DrvTextOut, DeviceAndOutlineFonts) {
  const auto black = SolidBrush(kBlack);
  RECTL opaque{0, 0, 8, 2};
  for (const FLONG type : {FO_TYPE_DEVICE, FO_TYPE_TRUETYPE}) {
    DrawingPage page(64, 16, 600);
    FONTOBJ font{};
    font.flFontType = type;
    BlockString string({{8, 12}}, 0, SO_HORIZONTAL, {8, 4, 16, 12});
    EXPECT_FALSE(TextOut(page.so(), &string.obj, &font, nullptr, nullptr, &opaque, black.get(), black.get(), nullptr,
                         R2_COPYPEN | R2_COPYPEN << 8));
    // An outline font's rectangles are drawn, its glyphs not; a device font draws nothing.
    EXPECT_EQ(InkRuns(page, 64, 1), type == FO_TYPE_DEVICE ? "" : "0-7 ");
    EXPECT_EQ(InkRuns(page, 64, 8), "");
  }
}

TEST(DrvTextOut, FontTextEqualsTheEnginesGlyphs) {
  // Black glyphs of a font, one to one, are the engine's own text pixel for pixel, inside the
  // string's background.
  for (const char16_t* face : {u"Times New Roman", u"Courier New", u"Arial"}) {
    DrawingPage page(400, 80, 300), engine(400, 80, 300);
    const auto font = platformgdi_testing::MakeFont(platformgdi_testing::LogicalFont(face, -40), 300);
    const auto string = platformgdi_testing::MakeString(font.get(), {10, 50}, u"Halftone Wg");
    const auto black = SolidBrush(kBlack);
    const auto white = SolidBrush(kWhite);
    const ClipPtr clip = MakeClip({{0, 0, 200, 80}});
    ASSERT_TRUE(TextOut(page.so(), string.get(), font.get(), clip.get(), nullptr, nullptr, black.get(), white.get(),
                        nullptr, R2_COPYPEN | R2_COPYPEN << 8));
    ASSERT_TRUE(EngTextOut(engine.so(), string.get(), font.get(), clip.get(), nullptr, nullptr, black.get(),
                           white.get(), nullptr, R2_COPYPEN | R2_COPYPEN << 8));
    EXPECT_EQ(page.Bits(), engine.Bits()) << std::string(face, face + 5);
    const RECTL box = string->rclBkGround;
    int inside = 0, outside = 0;
    for (LONG y = 0; y < 80; ++y)
      for (LONG x = 0; x < 400; ++x)
        if (!page.White(x, y)) ++(Inside(box, x, y) && x < 200 ? inside : outside);
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
}  // namespace qx71xpgd
