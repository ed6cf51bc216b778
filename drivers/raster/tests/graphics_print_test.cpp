// A page of text in several fonts, solid and hatched rectangles and a halftoned photo printed
// through the host and the driver to the device simulator: the decoded sheet against its golden
// hash (the sheet looked at once as pages/graphics.png under the working folder), the text by its ink inside its lines'
// boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devicesim/page_image.h"
#include "platformgdi/dc_objects.h"
#include "platformgdi/printer_dc.h"
#include "raster_testing/photo.h"
#include "raster_testing/raster_queue.h"

namespace {

using raster_testing::DefaultRecord;
using raster_testing::kQueue;
using raster_testing::PageHash;

class GraphicsPrint : public raster_testing::RasterQueueTest {};

// Where a page pixel lands on the A4 sheet at 600 dpi: centred by 16 and 12, then the margins.
constexpr LONG kSheetX = 16 + 108, kSheetY = 12 + 108;

LOGFONTW Font(const char16_t* face, LONG height, LONG weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  for (int i = 0; face[i] != 0 && i < 31; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

// Black pixels of a sheet rectangle (page coordinates) and their bounds.
struct Ink {
  long count = 0;
  LONG left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
};
Ink InkIn(const devicesim::PageImage& sheet, const RECTL& r) {
  Ink ink;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      if (!sheet.White(x + kSheetX, y + kSheetY)) {
        ++ink.count;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink;
}

TEST_F(GraphicsPrint, TextRectanglesAndAPhotoReachTheSheet) {
  Store(*DefaultRecord(), 9);
  const std::u16string line = u"Halftoned raster text 0123";
  const struct {
    const char16_t* face;
    LONG weight;
  } fonts[] = {{u"Times New Roman", 400}, {u"Arial", 400}, {u"Courier New", 400}, {u"Times New Roman", 700}};
  constexpr LONG kLineTop = 100, kLineStep = 250, kEm = 100;  // 12 points at 600 dpi
  {
    platform::gdi::PrinterDc dc(kQueue, nullptr);
    dc.StartDoc(u"graphics");
    dc.StartPage();
    for (int i = 0; i < 4; ++i) {
      dc.SelectFont(Font(fonts[i].face, -kEm, fonts[i].weight));
      dc.TextOut(200, kLineTop + i * kLineStep, 0, nullptr, line.data(), UINT(line.size()), nullptr);
    }
    dc.FillRect({200, 1300, 900, 1700}, {platform::gdi::LogBrush::Kind::kSolid, 0x000000});
    dc.FillRect({1100, 1300, 1900, 1700}, {platform::gdi::LogBrush::Kind::kHatch, 0x000000, HS_DIAGCROSS});
    dc.FillRect({2100, 1300, 2900, 1700}, {platform::gdi::LogBrush::Kind::kSolid, 0x808080});
    dc.StretchDIBits({200, 2000, 3800, 4700}, {0, 0, 400, 300}, raster_testing::PhotoImage(400, 300), 0xCC);
    dc.EndPage();
    dc.EndDoc();
  }
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 1u);
  const auto& sheet = job.pages[0];
  ASSERT_EQ(sheet.width, 4992u);
  std::filesystem::create_directories("pages");
  devicesim::WritePng(sheet, std::filesystem::path("pages") / "graphics.png");

  // Each line's ink lies in its box (the cell of the line, as wide as 26 characters can be).
  for (int i = 0; i < 4; ++i) {
    const LONG top = kLineTop + i * kLineStep;
    const Ink ink = InkIn(sheet, {200, top, 200 + 26 * kEm, top + 2 * kEm});
    EXPECT_GT(ink.count, 10000) << "line " << i;
    EXPECT_GE(ink.left, 200) << "line " << i;
    EXPECT_LT(ink.left, 200 + kEm / 4) << "line " << i;
    EXPECT_GE(ink.top, top) << "line " << i;
    EXPECT_LE(ink.bottom, top + 3 * kEm / 2) << "line " << i;
    // Nothing between this line's box and the next.
    EXPECT_EQ(InkIn(sheet, {0, top + 3 * kEm / 2, 4700, top + kLineStep}).count, 0) << "below line " << i;
  }
  // The solid rectangle is all black, the hatch a sparse grid, the gray about half.
  EXPECT_EQ(InkIn(sheet, {200, 1300, 900, 1700}).count, 700 * 400);
  const long hatch = InkIn(sheet, {1100, 1300, 1900, 1700}).count, gray = InkIn(sheet, {2100, 1300, 2900, 1700}).count;
  EXPECT_GT(hatch, 800 * 400 / 20);
  EXPECT_LT(hatch, 800 * 400 / 3);
  EXPECT_GT(gray, 800 * 400 / 3);
  EXPECT_LT(gray, 800 * 400 * 2 / 3);
  // The photo upright: its dark disc on the left, its light square on the upper right.
  const long disc = InkIn(sheet, {1100, 3200, 1300, 3400}).count, square = InkIn(sheet, {3000, 2700, 3200, 2900}).count;
  EXPECT_GT(disc, 200 * 200 * 3 / 4);
  EXPECT_LT(square, 200 * 200 * 2 / 5);
  EXPECT_EQ(InkIn(sheet, {3800, 2000, 4700, 4700}).count, 0) << "nothing right of the photo";

  EXPECT_EQ(PageHash(sheet), 0x118A00FE5DC0EB6ull) << "golden hash of the sheet";
}

// The text colour and the opaque box's colour reach the driver's text: the same run printed black
// on white and red on an opaque yellow box. Where the black run leaves paper white, yellow (light)
// is halftoned sparsely; where it inks, red (dark, not black) leaves some dots white.
TEST_F(GraphicsPrint, ARedRunOnAnOpaqueYellowBoxIsHalftonedInItsColours) {
  Store(*DefaultRecord(), 9);
  const std::u16string text = u"HHH";
  constexpr LONG kEm = 400;
  const RECTL box{200, 200, 2200, 800};
  {
    platform::gdi::PrinterDc dc(kQueue, nullptr);
    dc.StartDoc(u"colours");
    dc.SelectFont(Font(u"Arial", -kEm, 700));
    for (bool coloured : {false, true}) {
      dc.StartPage();
      dc.SetTextColor(coloured ? 0x0000FF : 0x000000);
      dc.SetBkColor(coloured ? 0x00FFFF : 0xFFFFFF);
      dc.TextOut(300, 300, ETO_OPAQUE, &box, text.data(), UINT(text.size()), nullptr);
      dc.EndPage();
    }
    dc.EndDoc();
  }
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 2u);
  const auto &plain = job.pages[0], &coloured = job.pages[1];
  long paper = 0, paperInked = 0, glyph = 0, glyphInked = 0;
  for (LONG y = box.top; y < box.bottom; ++y)
    for (LONG x = box.left; x < box.right; ++x) {
      const bool inked = !coloured.White(x + kSheetX, y + kSheetY);
      if (plain.White(x + kSheetX, y + kSheetY))
        ++paper, paperInked += inked;
      else
        ++glyph, glyphInked += inked;
    }
  ASSERT_GT(glyph, 10000);
  EXPECT_GT(paperInked, 0) << "the yellow box is not white";
  EXPECT_LT(paperInked, paper / 3) << "the yellow box is light";
  EXPECT_GT(glyphInked, glyph / 2) << "red is dark";
  EXPECT_LT(glyphInked, glyph * 19 / 20) << "red is not black";
  // Outside the box the coloured page stays white.
  EXPECT_EQ(InkIn(coloured, {0, 0, 4700, box.top}).count, 0);
}

}  // namespace
