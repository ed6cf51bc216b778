// The stretch and halftone to one bit against expectations computed here from the rules: one
// source pixel per output pixel chosen by the integer steps, grey (6G + 3R + B) / 10, black below
// the threshold of the page-anchored cell.
#include "kodo5e/stretch_halftone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/bitmap.h"

namespace {

using kodo5e::MonoImage;
using kodo5e::StretchHalftoneBitmap;
using kodo5e::ThresholdMatrix;

ThresholdMatrix Matrix(int width, BYTE (*threshold)(int cell)) {
  ThresholdMatrix m;
  m.width = width;
  for (int i = 0; i < width * width; ++i) m.thresholds[i] = threshold(i);
  return m;
}

// Thresholds spread over 1..254 in no simple order.
ThresholdMatrix Spread(int width) {
  return Matrix(width, [](int i) { return BYTE(1 + (i * 97 + 31) % 254); });
}

// A source bitmap: its description (header and colour table) and its rows.
struct Source {
  std::vector<BYTE> description;
  std::vector<BYTE> pixels;
  int bits, width, height, stride;
  bool topDown;

  Source(int bits, int width, int height, bool topDown, std::vector<DWORD> table = {})
      : bits(bits), width(width), height(height), stride((width * bits + 31) / 32 * 4), topDown(topDown) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    description.resize(40 + table.size() * 4);
    std::memcpy(description.data(), &h, 40);
    if (!table.empty()) std::memcpy(description.data() + 40, table.data(), table.size() * 4);
    pixels.assign(std::size_t(stride) * height, 0);
  }
  // A 24-bit pixel in memory row `row`.
  void Put24(int x, int row, int r, int g, int b) {
    BYTE* p = &pixels[std::size_t(row) * stride + std::size_t(x) * 3];
    p[0] = BYTE(b), p[1] = BYTE(g), p[2] = BYTE(r);
  }
  int Grey24(int x, int row) const {
    const BYTE* p = &pixels[std::size_t(row) * stride + std::size_t(x) * 3];
    return (6 * p[1] + 3 * p[2] + p[0]) / 10;
  }
};

const std::vector<DWORD> kBlackWhite = {0x000000, 0xFFFFFF};

struct Target {
  MonoImage image;
  std::vector<BYTE> bits;
  Target(int width, int height, BYTE fill = 0)
      : image{width, height, ((width + 7) / 8 + 1) / 2 * 2}, bits(std::size_t(image.stride) * height, fill) {}
  bool Bit(int x, int y) const { return (bits[std::size_t(y) * image.stride + x / 8] >> (7 - x % 8)) & 1; }
  const BYTE* Row(int y) const { return &bits[std::size_t(y) * image.stride]; }
};

bool Render(const ThresholdMatrix& m, Target& t, const Source& s, LONG destLeft, LONG destTop, LONG srcLeft,
            LONG srcTop, LONG srcWidth, LONG srcHeight) {
  return StretchHalftoneBitmap(m, t.image, destLeft, destTop, t.image.width, t.image.height, srcLeft, srcTop, srcWidth,
                               srcHeight, s.pixels, s.description, t.bits.data());
}

// A 24-bit source of pseudo-random colours.
Source Noise(int width, int height, bool topDown) {
  Source s(24, width, height, topDown);
  unsigned v = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      v = v * 1103515245 + 12345;
      s.Put24(x, y, int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24));
    }
  return s;
}

// The expected image of an equal-size render: output row y comes from memory row y (top-down) or
// height - 1 - y (bottom-up); its matrix row is the page row, plus height - 1 for a top-down source.
void ExpectEqualSizeRender(const Source& s, const Target& t, const ThresholdMatrix& m, int destLeft, int destTop) {
  const int w = m.width, h = t.image.height;
  for (int y = 0; y < h; ++y) {
    const int row = s.topDown ? y : h - 1 - y;
    const int pageRow = destTop + y + (s.topDown ? h - 1 : 0);
    for (int x = 0; x < t.image.width; ++x) {
      const int threshold = m.thresholds[w * (pageRow % w) + (destLeft + x) % w];
      ASSERT_EQ(t.Bit(x, y), s.Grey24(x, row) < threshold) << "pixel " << x << "," << y;
    }
  }
}

TEST(StretchHalftone, EqualSizesDitherEachPixelWithItsPageCell) {
  for (bool topDown : {false, true})
    for (int width : {12, 16}) {
      SCOPED_TRACE(testing::Message() << "top-down " << topDown << ", cell " << width);
      const Source s = Noise(37, 21, topDown);
      const ThresholdMatrix m = Spread(width);
      Target t(37, 21);
      ASSERT_TRUE(Render(m, t, s, 5, 9, 0, 0, 37, 21));
      ExpectEqualSizeRender(s, t, m, 5, 9);
    }
}

// One row of black and white source pixels stretched by the horizontal steps.
struct ColumnCase {
  const char* name;
  std::vector<bool> black;  // source pixels
  int dstWidth;
  BYTE expected;
};

TEST(StretchHalftone, HorizontalStepsRepeatAndSampleSourceColumns) {
  const ColumnCase cases[] = {
      {"3 to 8 repeats 2, 3, 3", {true, false, true}, 8, 0xC7},
      {"3 to 8, the middle one black", {false, true, false}, 8, 0x38},
      {"8 to 3 samples 0, 3, 6", {true, false, false, false, false, false, true, false}, 3, 0xA0},
      {"8 to 3, column 3 black", {false, false, false, true, false, false, false, false}, 3, 0x40},
      {"8 to 3, the unsampled columns black", {false, true, true, false, true, true, false, true}, 3, 0x00},
  };
  const ThresholdMatrix m = Matrix(16, [](int) { return BYTE(128); });
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.name);
    Source s(1, int(c.black.size()), 1, true, kBlackWhite);
    for (std::size_t x = 0; x < c.black.size(); ++x)
      if (!c.black[x]) s.pixels[x / 8] |= BYTE(0x80 >> (x % 8));
    Target t(c.dstWidth, 1);
    ASSERT_TRUE(Render(m, t, s, 0, 0, 0, 0, int(c.black.size()), 1));
    EXPECT_EQ(t.bits[0], c.expected);
  }
}

TEST(StretchHalftone, VerticalStepsRepeatAndSampleSourceRows) {
  const ThresholdMatrix m = Matrix(16, [](int) { return BYTE(128); });
  // Top-down rows black, white, black: 3 to 8 rows repeat them 2, 3, 3.
  Source s(1, 8, 3, true, kBlackWhite);
  s.pixels[s.stride] = 0xFF;
  Target up(8, 8);
  ASSERT_TRUE(Render(m, up, s, 0, 0, 0, 0, 8, 3));
  const BYTE enlarged[] = {0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  for (int y = 0; y < 8; ++y) EXPECT_EQ(*up.Row(y), enlarged[y]) << "row " << y;
  // Eight rows, only 0, 3 and 6 black: shrunk to three rows all black.
  Source tall(1, 8, 8, true, kBlackWhite);
  for (int y = 0; y < 8; ++y) tall.pixels[std::size_t(y) * tall.stride] = (y % 3 == 0 && y < 7) ? 0x00 : 0xFF;
  Target down(8, 3);
  ASSERT_TRUE(Render(m, down, tall, 0, 0, 0, 0, 8, 8));
  for (int y = 0; y < 3; ++y) EXPECT_EQ(*down.Row(y), 0xFF) << "row " << y;
}

TEST(StretchHalftone, WhiteStaysWhiteAndBlackBlackAtTheThresholdBounds) {
  for (BYTE threshold : {BYTE(1), BYTE(254)}) {
    SCOPED_TRACE(int(threshold));
    ThresholdMatrix m;
    m.width = 12;
    std::memset(m.thresholds, threshold, sizeof m.thresholds);
    for (int colour : {0x00, 0xFF}) {
      Source s(24, 10, 4, false);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x) s.Put24(x, y, colour, colour, colour);
      Target t(25, 7);
      ASSERT_TRUE(Render(m, t, s, 3, 3, 0, 0, 10, 4));
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 25; ++x) ASSERT_EQ(t.Bit(x, y), colour == 0) << x << "," << y;
    }
  }
}

TEST(StretchHalftone, BottomUpFillsFromTheLastRowTopDownFromTheFirst) {
  const ThresholdMatrix m = Matrix(16, [](int) { return BYTE(128); });
  for (bool topDown : {false, true}) {
    Source s(1, 8, 2, topDown, kBlackWhite);
    s.pixels[s.stride] = 0xFF;  // memory row 0 black, row 1 white
    Target t(8, 2);
    ASSERT_TRUE(Render(m, t, s, 0, 0, 0, 0, 8, 2));
    EXPECT_EQ(*t.Row(topDown ? 0 : 1), 0xFF);
    EXPECT_EQ(*t.Row(topDown ? 1 : 0), 0x00);
  }
}

TEST(StretchHalftone, TwoBlitsSideBySideContinueOneDither) {
  const ThresholdMatrix m = Spread(16);
  Source s(24, 24, 6, false);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 24; ++x) s.Put24(x, y, 120, 130, 140);
  Target whole(24, 6), left(8, 6), right(16, 6);
  ASSERT_TRUE(Render(m, whole, s, 100, 40, 0, 0, 24, 6));
  ASSERT_TRUE(Render(m, left, s, 100, 40, 0, 0, 8, 6));
  ASSERT_TRUE(Render(m, right, s, 108, 40, 8, 0, 16, 6));
  for (int y = 0; y < 6; ++y) {
    EXPECT_EQ(whole.Row(y)[0], left.Row(y)[0]);
    EXPECT_EQ(whole.Row(y)[1], right.Row(y)[0]);
    EXPECT_EQ(whole.Row(y)[2], right.Row(y)[1]);
  }
}

TEST(StretchHalftone, FourBitSourceAtAnOddLeftEdgeStartsWithTheLowNibble) {
  std::vector<DWORD> greys(16);
  for (int i = 0; i < 16; ++i) greys[i] = DWORD(0x111111 * i);
  const ThresholdMatrix m = Matrix(16, [](int) { return BYTE(128); });
  for (bool topDown : {false, true}) {
    Source s(4, 6, 1, topDown, greys);
    const BYTE row[] = {0xF0, 0xF0, 0xF0};  // white, black, white, black, ...
    std::memcpy(s.pixels.data(), row, sizeof row);
    Target t(4, 1);
    ASSERT_TRUE(Render(m, t, s, 0, 0, 1, 0, 4, 1));
    EXPECT_EQ(t.bits[0], 0xA0) << "top-down " << topDown;  // black, white, black, white
  }
}

TEST(StretchHalftone, PalettesAndDirectColoursGiveTheSameGreys) {
  // One grey ramp in every format: each pixel compared with a threshold of 100.
  const ThresholdMatrix m = Matrix(12, [](int) { return BYTE(100); });
  std::vector<DWORD> table(256);
  for (int i = 0; i < 256; ++i) table[i] = DWORD(0x010101 * i);
  Source eight(8, 32, 1, true, table), sixteen(16, 32, 1, true), thirtyTwo(32, 32, 1, true);
  for (int x = 0; x < 32; ++x) {
    const int v = x * 8;
    eight.pixels[x] = BYTE(v);
    const unsigned five = unsigned(v) >> 3;
    const unsigned word = five << 10 | five << 5 | five;
    sixteen.pixels[2 * x] = BYTE(word), sixteen.pixels[2 * x + 1] = BYTE(word >> 8);
    for (int k = 0; k < 3; ++k) thirtyTwo.pixels[4 * x + k] = BYTE(v);
  }
  const BYTE expected[] = {0xFF, 0xF8, 0x00, 0x00};  // the 13 greys 0 to 96 are below 100
  for (const Source* s : {&eight, &sixteen, &thirtyTwo}) {
    Target t(32, 1);
    ASSERT_TRUE(Render(m, t, *s, 0, 0, 0, 0, 32, 1));
    EXPECT_EQ(std::vector<BYTE>(t.bits.begin(), t.bits.begin() + 4), std::vector<BYTE>(expected, expected + 4))
        << s->bits << " bits";
  }
}

// A one-bit source prints as its eight-bit twin (the same pixels as indexes into the same two
// colours) does: scaled up, down or not at all, from any column, either way up, with black and
// white either way round, one colour alone, or a grey that needs its dither; the output's bits
// beyond the target's width keep what they held.
TEST(StretchHalftone, AOneBitSourcePrintsAsItsEightBitTwin) {
  struct Palette {
    const char* name;
    std::vector<DWORD> colours;
  };
  const Palette palettes[] = {{"black, white", {0x000000, 0xFFFFFF}},
                              {"white, black", {0xFFFFFF, 0x000000}},
                              {"black, black", {0x000000, 0x000000}},
                              {"grey, white", {0x808080, 0xFFFFFF}}};
  struct Shape {
    int srcLeft, srcWidth, srcHeight, dstWidth, dstHeight;
  };
  const Shape shapes[] = {{0, 85, 33, 80, 31}, {8, 64, 20, 64, 20}, {3, 40, 10, 91, 23}, {5, 70, 40, 29, 17}};
  const ThresholdMatrix m = Spread(16);
  for (const Palette& p : palettes)
    for (const Shape& shape : shapes)
      for (bool topDown : {false, true}) {
        SCOPED_TRACE(testing::Message() << p.name << ", " << shape.srcWidth << " to " << shape.dstWidth << " from "
                                        << shape.srcLeft << ", top-down " << topDown);
        const int width = shape.srcLeft + shape.srcWidth;
        std::vector<DWORD> table(256, 0xFFFFFF);
        table[0] = p.colours[0], table[1] = p.colours[1];
        Source one(1, width, shape.srcHeight, topDown, p.colours), eight(8, width, shape.srcHeight, topDown, table);
        unsigned v = 777;
        for (int y = 0; y < shape.srcHeight; ++y)
          for (int x = 0; x < width; ++x) {
            v = v * 1103515245 + 12345;
            const BYTE bit = BYTE(v >> 20 & 1);
            one.pixels[std::size_t(y) * one.stride + std::size_t(x / 8)] |= BYTE(bit << (7 - x % 8));
            eight.pixels[std::size_t(y) * eight.stride + std::size_t(x)] = bit;
          }
        Target fromOne(shape.dstWidth, shape.dstHeight, 0x5A), fromEight(shape.dstWidth, shape.dstHeight, 0x5A);
        ASSERT_TRUE(Render(m, fromOne, one, 3, 7, shape.srcLeft, 0, shape.srcWidth, shape.srcHeight));
        ASSERT_TRUE(Render(m, fromEight, eight, 3, 7, shape.srcLeft, 0, shape.srcWidth, shape.srcHeight));
        EXPECT_EQ(fromOne.bits, fromEight.bits);
      }
}

// A 24 or 32 bit source prints as its eight-bit twin (the same colours through a palette) does:
// white and black stretches beside colours in no order, scaled either way, from any column,
// either way up.
TEST(StretchHalftone, ADirectColourSourcePrintsAsItsPaletteTwin) {
  struct Shape {
    int srcLeft, srcWidth, srcHeight, dstWidth, dstHeight;
  };
  const Shape shapes[] = {{0, 85, 33, 80, 31}, {8, 64, 20, 64, 20}, {3, 40, 10, 91, 23}, {5, 70, 40, 29, 17}};
  std::vector<DWORD> palette(256);
  unsigned v = 4242;
  for (DWORD& colour : palette) colour = DWORD((v = v * 1103515245 + 12345) >> 8) & 0xFFFFFF;
  palette[0] = 0xFFFFFF, palette[1] = 0x000000;
  const ThresholdMatrix m = Spread(12);
  for (int bits : {24, 32})
    for (const Shape& shape : shapes)
      for (bool topDown : {false, true}) {
        SCOPED_TRACE(testing::Message() << bits << " bits, " << shape.srcWidth << " to " << shape.dstWidth << " from "
                                        << shape.srcLeft << ", top-down " << topDown);
        const int width = shape.srcLeft + shape.srcWidth;
        Source direct(bits, width, shape.srcHeight, topDown), eight(8, width, shape.srcHeight, topDown, palette);
        for (int y = 0; y < shape.srcHeight; ++y)
          for (int x = 0; x < width; ++x) {
            // Rows of white, runs of black, and colours.
            v = v * 1103515245 + 12345;
            const BYTE index = y % 3 == 0 ? 0 : x / 9 % 2 == 0 ? 1 : BYTE(v >> 24);
            eight.pixels[std::size_t(y) * eight.stride + std::size_t(x)] = index;
            BYTE* p = &direct.pixels[std::size_t(y) * direct.stride + std::size_t(x) * std::size_t(bits / 8)];
            // A palette entry is 0x00BBGGRR; a pixel's bytes run blue, green, red.
            p[0] = BYTE(palette[index] >> 16), p[1] = BYTE(palette[index] >> 8), p[2] = BYTE(palette[index]);
          }
        Target fromDirect(shape.dstWidth, shape.dstHeight, 0x5A), fromEight(shape.dstWidth, shape.dstHeight, 0x5A);
        ASSERT_TRUE(Render(m, fromDirect, direct, 3, 7, shape.srcLeft, 0, shape.srcWidth, shape.srcHeight));
        ASSERT_TRUE(Render(m, fromEight, eight, 3, 7, shape.srcLeft, 0, shape.srcWidth, shape.srcHeight));
        EXPECT_EQ(fromDirect.bits, fromEight.bits);
      }
}

TEST(StretchHalftone, AWidePhotoRowOf36000BytesRendersWhole) {
  const Source s = Noise(12000, 3, false);
  const ThresholdMatrix m = Spread(16);
  Target t(12000, 3);
  ASSERT_TRUE(Render(m, t, s, 0, 0, 0, 0, 12000, 3));
  ExpectEqualSizeRender(s, t, m, 0, 0);
}

TEST(StretchHalftone, ASourceRectangleBeyondTheBitmapIsClippedToIt) {
  // Exact-size buffers: a read outside them is caught by the address sanitizer.
  const ThresholdMatrix m = Matrix(16, [](int) { return BYTE(128); });
  Source s(24, 4, 4, false);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) s.Put24(x, y, 0, 0, 0);
  Target t(8, 8, 0x00);
  ASSERT_TRUE(Render(m, t, s, 0, 0, 2, 2, 8, 8));  // two columns and rows remain, stretched 4 times
  for (int y = 0; y < 8; ++y) EXPECT_EQ(*t.Row(y), 0xFF) << "row " << y;
  EXPECT_FALSE(Render(m, t, s, 0, 0, 4, 0, 2, 2));  // nothing of the bitmap is inside
  s.pixels.pop_back();                              // rows shorter than the header says
  EXPECT_FALSE(Render(m, t, s, 0, 0, 0, 0, 4, 4));
}

TEST(StretchHalftone, RefusesEmptyExtentsAndBadDescriptionsLeavingTheOutputAlone) {
  const ThresholdMatrix m = Spread(16);
  Source s(8, 4, 4, true, std::vector<DWORD>(256, 0));
  Target t(4, 4, 0x5A);
  EXPECT_FALSE(StretchHalftoneBitmap(m, t.image, 0, 0, 0, 4, 0, 0, 4, 4, s.pixels, s.description, t.bits.data()));
  EXPECT_FALSE(StretchHalftoneBitmap(m, t.image, 0, 0, 4, 4, 0, 0, 4, 0, s.pixels, s.description, t.bits.data()));
  EXPECT_FALSE(StretchHalftoneBitmap(m, t.image, 0, 0, 4, 5, 0, 0, 4, 4, s.pixels, s.description, t.bits.data()));
  std::vector<BYTE> shortTable(s.description.begin(), s.description.end() - 4);
  EXPECT_FALSE(StretchHalftoneBitmap(m, t.image, 0, 0, 4, 4, 0, 0, 4, 4, s.pixels, shortTable, t.bits.data()));
  s.description[14] = 3;  // three bits a pixel
  EXPECT_FALSE(StretchHalftoneBitmap(m, t.image, 0, 0, 4, 4, 0, 0, 4, 4, s.pixels, s.description, t.bits.data()));
  for (BYTE b : t.bits) EXPECT_EQ(b, 0x5A);
}

TEST(StretchHalftone, ContextsRenderingAtOnceEqualTheirSerialRenders) {
  const Source s = Noise(200, 50, true);
  const ThresholdMatrix matrices[2] = {Spread(16), Matrix(12, [](int i) { return BYTE(1 + (i * 53) % 254); })};
  Target serial[2] = {Target(300, 80), Target(300, 80)};
  for (int k = 0; k < 2; ++k) ASSERT_TRUE(Render(matrices[k], serial[k], s, 7, 3, 0, 0, 200, 50));
  Target parallel[2] = {Target(300, 80), Target(300, 80)};
  std::vector<std::thread> threads;
  for (int k = 0; k < 2; ++k)
    threads.emplace_back([&, k] {
      for (int round = 0; round < 20; ++round) {
        std::fill(parallel[k].bits.begin(), parallel[k].bits.end(), 0);
        Render(matrices[k], parallel[k], s, 7, 3, 0, 0, 200, 50);
      }
    });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < 2; ++k) EXPECT_EQ(parallel[k].bits, serial[k].bits);
  EXPECT_NE(serial[0].bits, serial[1].bits);
}

}  // namespace
