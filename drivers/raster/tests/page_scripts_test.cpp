// Pages of hatches, halftoned grays, raster operations and strokes printed from page scripts
// through the host and the driver to the device simulator. Each decoded page must equal the
// golden hash it had when a person looked at it (written as pages/<name>.png under the working
// folder); the screen's own definition and the hatch geometry are checked beside the hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devicesim/page_image.h"
#include "driverrecord/stored_records.h"
#include "platform_testing/fresh_root.h"
#include "raster_testing/raster_queue.h"

namespace {

using raster_testing::DefaultRecord;
using raster_testing::PageHash;

// Where logical (0, 0) of an unscaled A4 page at 600 dpi lands on the decoded page: centred on
// its bitmap by (4992 − 4960) / 2 and (7040 − 7015) / 2, and the bitmap handed on after the
// 108-pixel margins. Hatches and halftones are anchored to the bitmap, so their phase on the
// decoded page is that of (x − 108, y − 108).
constexpr LONG kMargin = 108;
constexpr LONG kLeft = 16 + kMargin, kTop = 12 + kMargin;

class PageScripts : public raster_testing::RasterQueueTest {
 protected:
  devicesim::PageImage PrintPage(const std::string& name, const std::string& drawing) {
    Store(*DefaultRecord(), 9);
    Print("document " + name + "\npage\n" + drawing + "endpage\nenddoc\n");
    auto job = Job();
    EXPECT_EQ(job.pages.size(), 1u);
    if (job.pages.empty()) return {};
    std::filesystem::create_directories("pages");
    devicesim::WritePng(job.pages[0], std::filesystem::path("pages") / (name + ".png"));
    return job.pages[0];
  }
};

TEST_F(PageScripts, HatchesRepeatEvery48PixelsAndGraysFollowTheScreen) {
  const auto page = PrintPage("hatches",
                              "brush hatch 0 000000\nfillrect 0 0 600 600\n"
                              "brush hatch 1 000000\nfillrect 600 0 1200 600\n"
                              "brush hatch 2 000000\nfillrect 1200 0 1800 600\n"
                              "brush hatch 3 000000\nfillrect 0 600 600 1200\n"
                              "brush hatch 4 000000\nfillrect 600 600 1200 1200\n"
                              "brush hatch 5 000000\nfillrect 1200 600 1800 1200\n"
                              "brush solid 202020\nfillrect 0 1200 600 1800\n"
                              "brush solid 808080\nfillrect 600 1200 1200 1800\n"
                              "brush solid C0C0C0\nfillrect 1200 1200 1800 1800\n");
  ASSERT_EQ(page.width, 4992u);
  // Hatch lines are three pixels wide every 48: rows of the horizontal
  // hatch, columns of the vertical one.
  for (std::uint32_t y = kTop; y < kTop + 600; ++y)
    ASSERT_EQ(page.White(kLeft + 300, y), ((y - kMargin) / 3) % 16 != 15) << "row " << y;
  for (std::uint32_t x = kLeft + 600; x < kLeft + 1200; ++x)
    ASSERT_EQ(page.White(x, kTop + 300), ((x - kMargin) / 3) % 16 != 15) << "column " << x;
  // Mid gray: a sheet pixel is white exactly where its screen cell is at most 128; a pattern row
  // is cells 8-15 then 0-15 of its matrix row, 24 pixels repeated across the sheet.
  const auto& screen = driverrecord::BuiltInDitherDefinition();
  for (std::uint32_t y = kTop + 1220; y < kTop + 1780; ++y)
    for (std::uint32_t x = kLeft + 620; x < kLeft + 1180; ++x) {
      const int cell = ((y - kMargin) % 16) * 16 + ((x - kMargin) % 24 + 8) % 16;
      ASSERT_EQ(page.White(x, y), screen.ToneCurve[screen.CellRanks[cell]] <= 128) << x << "," << y;
    }
  EXPECT_EQ(PageHash(page), 0xB1D01E07EB458FE3ull);
}

// The share of black pixels of a decoded area, given in logical pixels.
double BlackShare(const devicesim::PageImage& page, LONG left, LONG top, LONG right, LONG bottom) {
  std::size_t black = 0;
  for (LONG y = top; y < bottom; ++y)
    for (LONG x = left; x < right; ++x) black += page.White(kLeft + x, kTop + y) ? 0 : 1;
  return double(black) / double((right - left) * (bottom - top));
}

TEST_F(PageScripts, RasterOperationsCombineBrushAndPage) {
  const auto page = PrintPage("rops",
                              "brush solid 000000\nfillrect 0 0 1200 600\n"
                              "patblt 300 0 1200 600 55\n"  // DSTINVERT: black turns white, white black
                              "brush solid FFFFFF\npatblt 50 100 200 200 F0\n"     // PATCOPY
                              "brush hatch 4 000000\npatblt 0 700 1200 600 5A\n"   // PATINVERT over white
                              "brush hatch 5 000000\npatblt 0 1400 1200 600 A0\n"  // PATAND over white
                              "pen null 0 000000\nrop2 7\nbrush solid FFFFFF\nrect 200 1500 1000 1900\n"  // XORPEN
                              "rop2 13\nbrush solid 000000\nfillrect 0 2100 600 2400\n"
                              "brush solid 808080\npatblt 300 2100 600 300 5A\n");
  EXPECT_EQ(BlackShare(page, 0, 0, 50, 600), 1.0);
  EXPECT_EQ(BlackShare(page, 50, 100, 250, 300), 0.0);
  EXPECT_EQ(BlackShare(page, 300, 0, 1200, 600), 0.0);
  EXPECT_EQ(BlackShare(page, 1200, 0, 1500, 600), 1.0);
  EXPECT_GT(BlackShare(page, 0, 700, 1200, 1300), 0.8) << "white between inverted hatch lines";
  EXPECT_LT(BlackShare(page, 0, 1400, 200, 2000), 0.2) << "hatch lines only";
  EXPECT_GT(BlackShare(page, 200, 1500, 1000, 1900), 0.8) << "the hatch inverted";
  // Gray over black and over white: the two halves of the inversion are each other's negative.
  const double overBlack = BlackShare(page, 300, 2100, 600, 2400), overWhite = BlackShare(page, 600, 2100, 900, 2400);
  EXPECT_NEAR(overBlack + overWhite, 1.0, 0.02);
  EXPECT_EQ(PageHash(page), 0x3BDEEF0378A395DFull);
}

// A one-bit picture file of `rows` (one 16-bit word a row, leftmost pixel in the high bit, 1 white).
std::filesystem::path WriteOneBitPicture(const std::string& name, LONG width, const std::vector<std::uint16_t>& rows) {
  devicesim::PageImage image;
  image.width = std::uint32_t(width);
  image.height = std::uint32_t(rows.size());
  for (const std::uint16_t row : rows) {
    image.rows.push_back(std::uint8_t(row >> 8));
    if (image.Stride() > 1) image.rows.push_back(std::uint8_t(row));
  }
  const auto file = platform_testing::CurrentRoot() / name;
  devicesim::WritePng(image, file);
  return file;
}

TEST_F(PageScripts, PatternBrushesTileTheSheet) {
  // An 8 x 8 pattern is widened to the resolution (3 x 3 pixels at 600 dpi); the one-pixel
  // checkerboard and a 16 x 16 pattern are drawn pixel for pixel.
  const std::vector<std::uint16_t> arrow = {0x1800, 0x3C00, 0x7E00, 0xFF00, 0x1800, 0x1800, 0x1800, 0x0000};
  std::vector<std::uint16_t> wide;
  for (int r = 0; r < 16; ++r) wide.push_back(std::uint16_t(0xFFFF ^ (0x8000 >> r) ^ (r == 7 ? 0xFFFF : 0)));
  const auto a = WriteOneBitPicture("arrow.png", 8, arrow);
  const auto c = WriteOneBitPicture("checker.png", 8, {0xAA00, 0x5500, 0xAA00, 0x5500, 0xAA00, 0x5500, 0xAA00, 0x5500});
  const auto w = WriteOneBitPicture("wide.png", 16, wide);
  const auto page = PrintPage("patterns", "brush pattern " + a.string() + "\nfillrect 0 0 600 600\n" +
                                              "brush pattern " + c.string() + "\nfillrect 600 0 1200 600\n" +
                                              "brush pattern " + w.string() + "\nfillrect 0 600 600 1200\n");
  const auto patternWhite = [](const std::vector<std::uint16_t>& rows, LONG width, LONG x, LONG y) {
    return (rows[std::size_t(y % LONG(rows.size()))] >> (15 - x % width)) & 1;
  };
  for (LONG y = kTop + 10; y < kTop + 590; ++y) {
    for (LONG x = kLeft + 10; x < kLeft + 590; ++x) {
      const LONG sx = x - kMargin, sy = y - kMargin;  // anchored to the bitmap
      ASSERT_EQ(page.White(x, y), patternWhite(arrow, 8, sx / 3, sy / 3) != 0) << "arrow " << x << "," << y;
      ASSERT_EQ(page.White(x + 600, y), (sx + 600 + sy) % 2 == 0) << "checker " << x << "," << y;
      ASSERT_EQ(page.White(x, y + 600), patternWhite(wide, 16, sx, sy + 600) != 0) << "wide " << x << "," << y;
    }
  }
  EXPECT_EQ(PageHash(page), 0x19345787772D6636ull);
}

TEST_F(PageScripts, OneBitImagesCopyAndStretchPixelForPixel) {
  // A 1-bit picture copied one to one (the driver's blit) and doubled (its stretch); black and
  // white need no halftone, so the page holds the picture's bits exactly.
  std::vector<std::uint16_t> rows;
  for (int r = 0; r < 48; ++r) rows.push_back(std::uint16_t(0x9E37u * unsigned(r + 1) ^ (0xF0F0u >> (r % 8))));
  const auto file = WriteOneBitPicture("bits.png", 13, rows);
  const auto page = PrintPage(
      "images", "image 0 0 13 48 " + file.string() + " mono\n" + "image 301 5 26 96 " + file.string() + " mono\n");
  const auto white = [&rows](LONG x, LONG y) { return ((rows[std::size_t(y)] >> (15 - x)) & 1) != 0; };
  for (LONG y = -2; y < 98; ++y) {
    for (LONG x = -2; x < 30; ++x) {
      const bool inside = x >= 0 && x < 13 && y >= 0 && y < 48;
      ASSERT_EQ(page.White(kLeft + x, kTop + y), inside ? white(x, y) : true) << "copy " << x << "," << y;
      const bool doubled = x >= 0 && x < 26 && y >= 0 && y < 96;
      ASSERT_EQ(page.White(kLeft + 301 + x, kTop + 5 + y), doubled ? white(x / 2, y / 2) : true)
          << "stretch " << x << "," << y;
    }
  }
  EXPECT_EQ(PageHash(page), 0xC3AD730CB02C1AF5ull);
}

TEST_F(PageScripts, StrokesOfBlackAndWhitePens) {
  const auto page = PrintPage("strokes",
                              "brush null\npen solid 0 000000\nrect 100 100 1100 700\n"
                              "pen solid 24 000000\nellipse 200 200 1000 600\n"
                              "pen dash 6 000000\nmoveto 100 800\nlineto 1100 1300\n"
                              "brush solid 000000\npen null 0 000000\nfillrect 100 1400 1100 1900\n"
                              "pen solid 30 FFFFFF\nmoveto 150 1650\nlineto 1050 1650\n");
  // A cosmetic pen is one pixel; the white pen clears a 30-pixel band through the black block.
  EXPECT_FALSE(page.White(kLeft + 600, kTop + 100));
  EXPECT_TRUE(page.White(kLeft + 600, kTop + 102));
  EXPECT_TRUE(page.White(kLeft + 600, kTop + 1650));
  EXPECT_FALSE(page.White(kLeft + 600, kTop + 1600));
  EXPECT_EQ(PageHash(page), 0xD871AF2CD71E8D24ull);
}

}  // namespace
