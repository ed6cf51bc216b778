// The stretch engine: scaling in both directions, row orders, every depth, compressed sources,
// clipping and the screen's thresholds, with expectations from the screen's stored matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "stretch.h"

namespace qx71xpgd {
namespace {

constexpr ULONG kSourceCopy = 0xCC0020;

// A source image of gray levels, rows top first, stored at a depth in either row order.
struct Image {
  StretchHeader header{};
  std::vector<BYTE> bits;
  std::vector<ULONG> palette;

  Image(const std::vector<std::vector<int>>& levels, int depth, bool topDown) {
    const LONG width = LONG(levels[0].size()), height = LONG(levels.size());
    std::vector<int> distinct;
    for (const auto& row : levels) distinct.insert(distinct.end(), row.begin(), row.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int g : distinct) palette.push_back(ULONG(g) * 0x010101);
    const LONG stride = (width * depth + 31) / 32 * 4;
    bits.assign(std::size_t(stride) * height, 0);
    for (LONG y = 0; y < height; ++y) {
      BYTE* row = &bits[std::size_t(topDown ? y : height - 1 - y) * stride];
      for (LONG x = 0; x < width; ++x) {
        const int g = levels[y][x];
        const int index = int(std::find(distinct.begin(), distinct.end(), g) - distinct.begin());
        switch (depth) {
          case 1:
            if (index) row[x / 8] |= BYTE(0x80 >> (x % 8));
            break;
          case 4:
            row[x / 2] |= BYTE(x % 2 ? index : index << 4);
            break;
          case 8:
            row[x] = BYTE(index);
            break;
          case 16: {
            const unsigned v = (g >> 3) * 0x421;  // the same five bits in each channel
            row[2 * x] = BYTE(v), row[2 * x + 1] = BYTE(v >> 8);
            break;
          }
          default:
            std::fill_n(row + x * (depth / 8), 3, BYTE(g));
        }
      }
    }
    header = {40, stride, topDown ? -height : height, 1, WORD(depth), BI_RGB, 0, 96, 96, DWORD(palette.size()), 0};
    if (depth > 8) palette.clear();
  }
};

struct Call {
  LONG dx, dy, dw, dh, sx, sy, sw, sh;
};

LONG Stretch(Page& page, const Call& c, const void* bits, const StretchHeader& header, const ULONG* palette,
             const RECTL* clip = nullptr, const BlitColours* colours = nullptr) {
  const RECTL whole{0, 0, page.record.BitmapWidth, page.record.BitmapHeight};
  return StretchDIB(page.target, page.record, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, bits, header, kSourceCopy,
                    nullptr, colours, clip ? *clip : whole, palette, DefaultTable());
}

// Pixels of the page that differ from `black(x, y)`, as text (at most a few).
template <typename Expect>
std::string Mismatches(const Page& page, Expect black) {
  std::string out;
  int count = 0;
  for (LONG y = 0; y < page.record.BitmapHeight; ++y)
    for (LONG x = 0; x < page.record.BitmapWidth; ++x)
      if (page.White(x, y) == black(x, y) && ++count <= 5)
        out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
  return count ? std::to_string(count) + " pixels differ: " + out : "";
}

TEST(StretchDIB, EveryDepthAndRowOrderComesOutUpright) {
  // Three levels, exact in 5-5-5 as well; 1 bit takes the black and white rows only.
  const std::vector<std::vector<int>> levels = {
      {0, 248, 96, 0, 248}, {248, 0, 248, 96, 96}, {96, 96, 0, 248, 0}, {248, 248, 248, 0, 0}};
  const std::vector<std::vector<int>> twoLevels = {{0, 248, 248, 0, 248}, {248, 0, 0, 0, 248}};
  enum Order { kBottomUp, kTopDownHeader, kTopDownNegativeHeight };
  for (int depth : {1, 4, 8, 16, 24, 32}) {
    for (Order order : {kBottomUp, kTopDownHeader, kTopDownNegativeHeight}) {
      const auto& rows = depth == 1 ? twoLevels : levels;
      const LONG w = 5, h = LONG(rows.size());
      Image image(rows, depth, order != kBottomUp);
      if (order == kTopDownNegativeHeight) image.header.biHeight = h;
      Page page(48, 16, 600, 0x00);
      // 5 x h onto 15 x 3h at (2, 1), called as the drawing entries call it for each row order.
      Call call{2, 1, 15, 3 * h, 0, 0, w, h};
      if (order == kTopDownNegativeHeight) call.dy = 1 + 3 * h, call.dh = -3 * h;
      EXPECT_EQ(Stretch(page, call, image.bits.data(), image.header, image.palette.data()), 0);
      const auto black = [&](LONG x, LONG y) {
        if (x < 2 || x >= 17 || y < 1 || y >= 1 + 3 * h) return true;  // the page was black
        return rows[(y - 1) / 3][(x - 2) / 3] < Cell(x, y);
      };
      EXPECT_EQ(Mismatches(page, black), "") << "depth " << depth << " order " << order;
    }
  }
}

TEST(StretchDIB, HundredToThreeHundredMakesThreeByThreeBlocks) {
  std::vector<std::vector<int>> rows(100, std::vector<int>(100));
  std::mt19937 random(3);
  for (auto& row : rows)
    for (int& g : row) g = random() % 2 ? 255 : 0;
  Image image(rows, 8, true);
  Page page(304, 300, 600);
  Stretch(page, {0, 0, 300, 300, 0, 0, 100, 100}, image.bits.data(), image.header, image.palette.data());
  EXPECT_EQ(Mismatches(page, [&](LONG x, LONG y) { return x < 300 && rows[y / 3][x / 3] < Cell(x, y); }), "");
}

// One source row of black (0) and white pixels stretched to `width` pixels: which are black.
std::string RowOfStretch(const std::vector<int>& source, LONG width) {
  Image image({source}, 1, true);
  Page page(64, 1, 600);
  Stretch(page, {0, 0, width, 1, 0, 0, LONG(source.size()), 1}, image.bits.data(), image.header, image.palette.data());
  std::string out;
  for (LONG x = 0; x < width; ++x) out += page.White(x, 0) ? 'w' : 'b';
  return out;
}

TEST(StretchDIB, TheDifferentialAnalyserRepeatsAndSkips) {
  ASSERT_GT(Cell(0, 0), 0);  // black pixels show as black on the first row
  // 3 -> 7: repeats 2, 2, 3.
  EXPECT_EQ(RowOfStretch({0, 255, 0}, 7), "bbwwbbb");
  EXPECT_EQ(RowOfStretch({255, 0, 255}, 7).substr(0, 4), "wwbb");
  // 10 -> 4 draws source pixels 0, 3, 5 and 8.
  EXPECT_EQ(RowOfStretch({0, 255, 255, 0, 255, 0, 255, 255, 0, 255}, 4), "bbbb");
  EXPECT_EQ(RowOfStretch({255, 0, 0, 255, 0, 255, 0, 0, 255, 0}, 4), "wwww");
}

TEST(StretchDIB, SizesBeyondSixteenBitsKeepTheirRatio) {
  // Two pixels to 40,000 and 40,000 to four: the terms of both directions exceed 32,767.
  const LONG wide = 40000;
  std::vector<BYTE> pair = {0x40};  // black, white
  const ULONG bw[] = {kBlack, kWhite};
  StretchHeader header{40, 4, -1, 1, 1, BI_RGB, 0, 96, 96, 2, 0};
  Page page(wide, 1, 600);
  Stretch(page, {0, 0, wide, 1, 0, 0, 2, 1}, pair.data(), header, bw);
  EXPECT_EQ(Mismatches(page, [&](LONG x, LONG y) { return x < wide / 2 && 0 < Cell(x, y); }), "");

  std::vector<BYTE> row(wide / 8, 0xFF);
  for (LONG x : {0, 10000, 20000, 30000}) row[x / 8] &= BYTE(~(0x80 >> (x % 8)));
  header.biWidth = wide / 8;
  Page small(8, 1, 600);
  Stretch(small, {0, 0, 4, 1, 0, 0, wide, 1}, row.data(), header, bw);
  EXPECT_EQ(Mismatches(small, [&](LONG x, LONG y) { return x < 4 && 0 < Cell(x, y); }), "");
}

TEST(StretchDIB, GrayEqualToTheCellStaysWhite) {
  for (int level : {Cell(0, 0), Cell(5, 3), Cell(9, 14), 128}) {
    const ULONG colour = ULONG(level) * 0x010101;
    const BYTE index = 0;
    StretchHeader header{40, 4, 1, 1, 8, BI_RGB, 0, 96, 96, 1, 0};
    Page page(32, 32, 600);
    Stretch(page, {0, 0, 32, 32, 0, 0, 1, 1}, &index, header, &colour);
    EXPECT_EQ(Mismatches(page, [&](LONG x, LONG y) { return level < Cell(x, y); }), "") << "level " << level;
  }
}

TEST(StretchDIB, TextModeKeepsThePageUnderZeroBits) {
  const std::vector<BYTE> glyph = {0xF0, 0x0F, 0x3C, 0xC3};  // 8 x 4, one byte a row
  const ULONG textColours[] = {kWhite, kBlack};
  StretchHeader header{40, 1, -4, 1, 1, BI_RGB, 0, 96, 96, 2, 0};
  BlitColours colours{};
  colours.TextMode = 1;
  Page page(16, 4, 600, 0x5A);
  Stretch(page, {4, 0, 8, 4, 0, 0, 8, 4}, glyph.data(), header, textColours, nullptr, &colours);
  EXPECT_EQ(Mismatches(page,
                       [&](LONG x, LONG y) {
                         const bool ink = x >= 4 && x < 12 && (glyph[y] & (0x80 >> (x - 4)));
                         return ink ? 0 < Cell(x, y) : !(0x5A & (0x80 >> (x % 8)));
                       }),
            "");
}

// Glyphs at their size in gray ink, placed off byte edges, read from inside their rows and past
// their ends, clipped on both sides: each set bit in the window is ink against its cell, all else
// keeps the page.
TEST(StretchDIB, TextModeGlyphsAtTheirSize) {
  constexpr LONG kStride = 5, kRows = 9, kRowPixels = kStride * 8;
  std::mt19937 random(7);
  std::vector<BYTE> glyph(std::size_t(kStride) * kRows);
  for (BYTE& b : glyph) b = BYTE(random());
  const int inkGray = 96;
  const ULONG textColours[] = {kWhite, 0x606060};
  const StretchHeader header{40, kStride, -kRows, 1, 1, BI_RGB, 0, 96, 96, 2, 0};
  BlitColours colours{};
  colours.TextMode = 1;
  const struct {
    Call call;
    RECTL clip;
  } cases[] = {
      {{0, 0, 37, 9, 0, 0, 37, 9}, {0, 0, 64, 12}},  {{5, 1, 37, 9, 0, 0, 37, 9}, {0, 0, 64, 12}},
      {{13, 2, 28, 7, 9, 2, 28, 7}, {0, 0, 64, 12}}, {{3, 0, 20, 9, 30, 0, 20, 9}, {0, 0, 64, 12}},
      {{11, 1, 37, 9, 3, 0, 37, 9}, {15, 3, 29, 8}}, {{6, 0, 45, 9, 0, 0, 45, 9}, {9, 0, 62, 12}},
  };
  for (const auto& c : cases) {
    Page page(64, 12, 600, 0x5A);
    Stretch(page, c.call, glyph.data(), header, textColours, &c.clip, &colours);
    EXPECT_EQ(Mismatches(page,
                         [&](LONG x, LONG y) {
                           const LONG p = c.call.sx + x - c.call.dx, row = c.call.sy + y - c.call.dy;
                           const bool inside = x >= std::max(c.call.dx, c.clip.left) &&
                                               x < std::min(c.call.dx + c.call.dw, c.clip.right) &&
                                               y >= std::max(c.call.dy, c.clip.top) &&
                                               y < std::min(c.call.dy + c.call.dh, c.clip.bottom);
                           const bool ink = inside && p >= 0 && p < kRowPixels && row >= 0 && row < kRows &&
                                            (glyph[std::size_t(row) * kStride + p / 8] & (0x80 >> (p % 8)));
                           return ink ? inkGray < Cell(x, y) : !(0x5A & (0x80 >> (x % 8)));
                         }),
              "")
        << "at " << c.call.dx << "," << c.call.dy << " from " << c.call.sx;
  }
}

TEST(StretchDIB, NothingIsWrittenLeftOfTheClip) {
  const BYTE white = 0;
  const ULONG palette[] = {kWhite};
  StretchHeader header{40, 4, 1, 1, 8, BI_RGB, 0, 96, 96, 1, 0};
  Page page(64, 4, 600, 0x00);
  const RECTL clip{13, 1, 40, 4};
  Stretch(page, {3, 0, 57, 4, 0, 0, 1, 1}, &white, header, palette, &clip);
  EXPECT_EQ(Mismatches(page, [](LONG x, LONG y) { return !(x >= 13 && x < 40 && y >= 1); }), "");
}

TEST(StretchDIB, ClipRectanglesTogetherEqualOneDraw) {
  std::mt19937 random(11);
  std::vector<std::vector<int>> rows(23, std::vector<int>(37));
  for (auto& row : rows)
    for (int& g : row) g = int(random() % 256);
  Image image(rows, 24, false);
  for (const Call& call : {Call{1, 2, 101, 71, 0, 0, 37, 23}, Call{5, 3, 29, 17, 2, 1, 33, 21}}) {
    Page whole(112, 80, 600), pieces(112, 80, 600);
    Stretch(whole, call, image.bits.data(), image.header, nullptr);
    for (const RECTL& clip : {RECTL{0, 0, 45, 30}, RECTL{45, 0, 112, 30}, RECTL{0, 30, 13, 80}, RECTL{13, 30, 112, 80}})
      Stretch(pieces, call, image.bits.data(), image.header, nullptr, &clip);
    EXPECT_EQ(whole.bits, pieces.bits) << call.dw << " x " << call.dh;
  }
}

// Source copies of random grays enlarged by whole factors, placed off byte edges and clipped inside
// one byte, across one edge and across many: each window pixel is its source pixel's gray against
// its cell, each pixel outside keeps the page.
TEST(StretchDIB, CopiedRowsAgainstEachPixelsCell) {
  std::mt19937 random(5);
  const struct {
    LONG factor, width, height, dx, dy;
    RECTL clip;
  } cases[] = {
      {1, 45, 5, 3, 2, {0, 0, 96, 16}},  {1, 90, 3, 0, 0, {0, 0, 96, 16}},  {2, 40, 3, 0, 1, {1, 0, 79, 16}},
      {3, 29, 4, 5, 0, {9, 2, 80, 10}},  {5, 17, 3, 7, 1, {13, 1, 70, 16}}, {3, 30, 5, 1, 0, {10, 0, 14, 16}},
      {2, 45, 7, 11, 2, {6, 3, 17, 12}}, {1, 96, 16, 0, 0, {0, 0, 96, 16}},
  };
  for (int depth : {8, 24}) {
    for (const auto& c : cases) {
      std::vector<std::vector<int>> rows(std::size_t(c.height), std::vector<int>(std::size_t(c.width)));
      for (auto& row : rows)
        for (int& g : row) g = int(random() % 256);
      Image image(rows, depth, true);
      Page page(96, 16, 600, 0x5A);
      const Call call{c.dx, c.dy, c.width * c.factor, c.height * c.factor, 0, 0, c.width, c.height};
      Stretch(page, call, image.bits.data(), image.header, image.palette.data(), &c.clip);
      EXPECT_EQ(Mismatches(page,
                           [&](LONG x, LONG y) {
                             const bool inside =
                                 x >= std::max(c.dx, c.clip.left) && x < std::min(c.dx + call.dw, c.clip.right) &&
                                 y >= std::max(c.dy, c.clip.top) && y < std::min(c.dy + call.dh, c.clip.bottom);
                             if (!inside) return !(0x5A & (0x80 >> (x % 8)));
                             return rows[(y - c.dy) / c.factor][(x - c.dx) / c.factor] < Cell(x, y);
                           }),
                "")
          << "depth " << depth << ", " << c.width << " x " << c.height << " times " << c.factor << " at " << c.dx;
    }
  }
}

TEST(StretchDIB, ScaledRenderingAppliesTheZoom) {
  // A 4 x 4 source onto 16 x 16 at (8, 8): halved at zoom 500; at zoom 2000 the source is cut
  // instead, to its first two columns and last two rows, the black ones.
  const std::vector<BYTE> source = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  const ULONG palette[] = {kBlack, kWhite};
  StretchHeader header{40, 4, -4, 1, 8, BI_RGB, 0, 96, 96, 2, 0};
  struct Case {
    LONG zoom;
    RECTL black;
  } cases[] = {{1000, {8, 16, 16, 24}}, {500, {4, 8, 8, 12}}, {2000, {8, 8, 24, 24}}};
  for (const auto& c : cases) {
    Page page(32, 32, 600);
    page.record.ScaledRendering = 1;
    page.record.ZoomPerMille = c.zoom;
    page.record.PagesPerSheet = 1;
    ASSERT_EQ(Stretch(page, {8, 8, 16, 16, 0, 0, 4, 4}, source.data(), header, palette), 0);
    EXPECT_EQ(Mismatches(page,
                         [&](LONG x, LONG y) {
                           return x >= c.black.left && x < c.black.right && y >= c.black.top && y < c.black.bottom &&
                                  0 < Cell(x, y);
                         }),
              "")
        << "zoom " << c.zoom;
  }
}

// The source pixel each of `d` output pixels shows, stepped as the stretch's DDA is: enlarging
// repeats each source pixel d / s times and once more whenever the error passes s; reducing draws a
// pixel and skips on s / d pixels, one more whenever the error passes d. The error starts at the
// remainder and grows by it after each source pixel drawn.
std::vector<int64_t> DdaSources(int64_t s, int64_t d) {
  std::vector<int64_t> shown;
  if (d >= s) {
    const int64_t repeats = d / s, remainder = d % s;
    int64_t error = remainder, repeat = repeats;
    for (int64_t pixel = 0; pixel < s; ++pixel) {
      shown.insert(shown.end(), static_cast<std::size_t>(repeat), pixel);
      error += remainder;
      repeat = repeats;
      if (error >= s) {
        ++repeat;
        error -= s;
      }
    }
  } else {
    const int64_t skip = s / d, remainder = s % d;
    int64_t error = remainder;
    for (int64_t pixel = 0; static_cast<int64_t>(shown.size()) < d; pixel += skip) {
      shown.push_back(pixel);
      error += remainder;
      if (error >= d) {
        ++pixel;
        error -= d;
      }
    }
  }
  return shown;
}

// A black-and-white one-bit source copied onto the page (a rendered band): each drawn pixel is
// its source bit, black or white whatever the cell, at odd offsets on both sides, one to one,
// reduced and enlarged, clipped, in both row orders and past the source row's end; all else keeps
// the page. Entries the screen halftones still come out against their cells.
TEST(StretchDIB, BlackAndWhiteOneBitSourcesShowTheirBits) {
  constexpr LONG kWidth = 45, kHeight = 13;  // rows of 8 bytes: pixels 45 to 63 are 0 bits
  std::mt19937 random(5);
  std::vector<std::vector<int>> rows(kHeight, std::vector<int>(kWidth));
  for (auto& row : rows)
    for (int& g : row) g = random() % 2 ? 255 : 0;
  const struct {
    const char* what;
    Call call;
    RECTL clip;
    bool topDown;
    std::vector<ULONG> palette;
  } cases[] = {
      {"one to one on byte edges", {8, 0, 45, 13, 0, 0, 45, 13}, {0, 0, 128, 40}, true, {kBlack, kWhite}},
      {"one to one at odd offsets", {5, 3, 37, 9, 3, 2, 37, 9}, {0, 0, 128, 40}, true, {kBlack, kWhite}},
      {"clipped at odd columns", {5, 3, 40, 13, 0, 0, 40, 13}, {11, 4, 38, 14}, true, {kBlack, kWhite}},
      {"past the row's end", {17, 1, 40, 13, 40, 0, 40, 13}, {0, 0, 128, 40}, true, {kBlack, kWhite}},
      {"stored bottom up", {3, 2, 45, 13, 0, 0, 45, 13}, {0, 0, 128, 40}, false, {kBlack, kWhite}},
      {"reduced", {6, 1, 31, 10, 0, 0, 45, 13}, {0, 0, 128, 40}, true, {kBlack, kWhite}},
      // As a page is laid on a printable area a little smaller.
      {"slightly reduced", {3, 2, 43, 12, 1, 0, 45, 13}, {0, 0, 128, 40}, true, {kBlack, kWhite}},
      {"enlarged", {1, 0, 101, 37, 0, 0, 45, 13}, {0, 0, 128, 40}, true, {kBlack, kWhite}},
      {"entries swapped", {5, 3, 37, 9, 3, 2, 37, 9}, {0, 0, 128, 40}, true, {kWhite, kBlack}},
      {"a gray entry", {5, 3, 37, 9, 3, 2, 37, 9}, {0, 0, 128, 40}, true, {kBlack, 0x808080}},
  };
  for (const auto& c : cases) {
    Image image(rows, 1, c.topDown);
    Page page(128, 40, 600, 0x5A);
    EXPECT_EQ(Stretch(page, c.call, image.bits.data(), image.header, c.palette.data(), &c.clip), 0) << c.what;
    const Call& k = c.call;
    const std::vector<int64_t> shownColumns = DdaSources(k.sw, k.dw), shownRows = DdaSources(k.sh, k.dh);
    EXPECT_EQ(Mismatches(page,
                         [&](LONG x, LONG y) {
                           const bool placed = x >= k.dx && x < k.dx + k.dw && y >= k.dy && y < k.dy + k.dh;
                           const int64_t p = placed ? k.sx + shownColumns[x - k.dx] : 0;
                           const bool inside = placed && x >= c.clip.left && x < c.clip.right && y >= c.clip.top &&
                                               y < c.clip.bottom && p < 64;
                           if (!inside) return !(0x5A & (0x80 >> (x % 8)));
                           const int64_t row = k.sy + shownRows[y - k.dy];
                           const int bit = p < kWidth && rows[row][p] != 0 ? 1 : 0;
                           const ULONG entry = c.palette[bit];
                           return int(entry & 0xFF) < Cell(x, y);
                         }),
              "")
        << c.what;
  }
}

TEST(StretchDIB, UnsupportedSourcesDrawNothing) {
  const std::vector<BYTE> bits(64, 0);
  struct Case {
    WORD depth;
    DWORD compression;
  } cases[] = {{16, BI_BITFIELDS}, {16, BI_RLE8}, {2, BI_RGB}, {8, BI_RLE4}, {24, 7}};
  for (const auto& c : cases) {
    StretchHeader header{40, 8, 4, 1, c.depth, c.compression, 64, 96, 96, 0, 0};
    Page page(16, 4, 600);
    EXPECT_EQ(Stretch(page, {0, 0, 16, 4, 0, 0, 4, 4}, bits.data(), header, nullptr), -1) << c.depth;
    EXPECT_EQ(Mismatches(page, [](LONG, LONG) { return false; }), "") << c.depth << " " << c.compression;
  }
}

// A compressed source drawn one to one onto a black page, index 0 white, 1 black: which pixels
// it set white ('w'), black ('b') or left ('.').
std::string RowsOfRle(const std::vector<BYTE>& data, int depth, LONG rows, LONG sy = 0) {
  const ULONG palette[] = {kWhite, kBlack};
  StretchHeader header{40, 4, -rows, 1, WORD(depth), depth == 8 ? BI_RLE8 : BI_RLE4, DWORD(data.size()), 96, 96, 2, 0};
  Page page(8, rows, 600, 0x00);
  std::vector<BYTE> exact(data);  // no slack behind the data
  Stretch(page, {0, 0, 8, rows - sy, 0, sy, 8, rows - sy}, exact.data(), header, palette);
  // Black pixels drawn black are told apart from kept ones by a second draw on a white page.
  Page white(8, rows, 600, 0xFF);
  Stretch(white, {0, 0, 8, rows - sy, 0, sy, 8, rows - sy}, exact.data(), header, palette);
  std::string out;
  for (LONG y = 0; y < rows; ++y) {
    for (LONG x = 0; x < 8; ++x) out += page.White(x, y) ? 'w' : (white.White(x, y) ? '.' : 'b');
    out += '/';
  }
  return out;
}

TEST(StretchDIB, CompressedSources) {
  ASSERT_GT(Cell(0, 0), 0);
  struct Case {
    const char* what;
    int depth;
    LONG rows, sy;
    std::vector<BYTE> data;
    const char* expected;
  } cases[] = {
      {"runs, end of line, absolute run, delta, end",
       8,
       3,
       0,
       {3, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 2, 2, 1, 2, 1, 0, 1},
       "www...../wbw...../.....bb./"},
      {"an end of line after pixels ends the row", 8, 2, 0, {2, 1, 0, 0, 1, 0}, "bb....../w......./"},
      {"runs are cut at the row's end", 8, 2, 0, {12, 0, 0, 0, 1, 1}, "wwwwwwww/b......./"},
      {"a delta moves right on the same row", 8, 1, 0, {1, 1, 0, 2, 3, 0, 1, 1}, "b...b.../"},
      {"the first row is found past sy ends of line",
       8,
       3,
       1,
       {1, 1, 0, 0, 2, 0, 0, 0, 1, 1},
       "ww....../b......./"
       "......../"},
      {"RLE4 alternates nibbles, absolute nibbles", 4, 1, 0, {4, 0x01, 0, 3, 0x10, 0x10}, "wbwbbwb./"},
      {"data ending inside an absolute run", 8, 1, 0, {0, 5, 1, 0}, "bw....../"},
      {"data ending inside a pair", 8, 2, 0, {2, 1, 0, 0, 3}, "bb....../......../"},
  };
  for (const auto& c : cases) EXPECT_EQ(RowsOfRle(c.data, c.depth, c.rows, c.sy), c.expected) << c.what;
}

}  // namespace
}  // namespace qx71xpgd
