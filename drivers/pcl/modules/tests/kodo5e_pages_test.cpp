// Page scripts printed through the host to a kodo5e queue on the device simulator: what the device
// received, listed by the independent reader, equals the golden listing a person checked
// (tests/goldens/kodo5e_<name>.txt; KODO5E_WRITE_GOLDENS=1 writes them anew for review).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "page_script_queue.h"
#include "pclcommon/settings.h"
#include "platformgdi/printer_dc.h"
#include "raster_testing/photo.h"

namespace {

using pcl::PclDevmode;

class Kodo5ePages : public pcl_testing::PageScriptQueue {
 protected:
  Kodo5ePages()
      : PageScriptQueue({u"PCL5e Queue",
                         u"PCL Driver",
                         u"kodo5e",
                         u"kodo5e.ini",
                         {"kodo5e.ini"},
                         KODO5E_GOLDENS,
                         "KODO5E_WRITE_GOLDENS"}) {}
};

// A colour picture in the test's folder, each pixel 0x00RRGGBB from `pixel`.
template <class Pixel>
void WriteColourPng(const std::string& file, int width, int height, Pixel pixel) {
  std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = pixel(x, y);
      std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
      p[0] = std::uint8_t(c >> 16), p[1] = std::uint8_t(c >> 8), p[2] = std::uint8_t(c);
    }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = std::uint32_t(width);
  png.height = std::uint32_t(height);
  png.format = PNG_FORMAT_RGB;
  ASSERT_TRUE(
      png_image_write_to_file(&png, (platform_testing::CurrentRoot() / file).c_str(), 0, rgb.data(), 0, nullptr));
}

// The brush's tile: 16 x 8, black where x / 4 + y / 4 is even.
std::uint32_t TilePixel(int x, int y) { return (x / 4 + y / 4) % 2 == 0 ? 0x000000 : 0xFFFFFF; }

void WritePictures() {
  pcl_testing::WritePicture();
  WriteColourPng("photo.png", 96, 64, [](int x, int y) { return raster_testing::PhotoPixel(x, y, 96, 64); });
  WriteColourPng("tile.png", 16, 8, TilePixel);
}

// Rectangles with pen and brush, a hatch, a bitmap pattern brush, pattern ROPs, a rop2 that leaves
// the page, a one-bit picture, a halftoned photo, paths (a dashed triangle, a filled and stroked
// polygon, a clipped fill, an ellipse, a line) and text in a resident and a TrueType face, red.
constexpr char kPage[] =
    "pen solid 3 000000\nbrush solid 808080\nrect 100 100 700 500\n"
    "brush hatch 4 000000\nfillrect 800 100 1400 500\n"
    "brush pattern tile.png\nfillrect 1500 100 1900 300\npatblt 1500 400 100 50 F0\n"
    "pen dash 0 000000\nbrush null\npolygon stroke 800 600 1400 600 1100 1000\n"
    "pen solid 0 000000\nbrush solid C0C0C0\nfillmode winding\npolygon both 100 1100 700 1100 400 1500\n"
    "brush hatch 2 000000\npatblt 800 1100 600 400 5A\npatblt 800 1600 600 400 AA\n"
    "rop2 11\nbrush solid 000000\nrect 100 1600 300 1700\nrop2 13\n"
    "clip 100 1600 500 2000\nbrush solid 000000\nfillrect 0 1500 700 2100\nclip none\n"
    "brush solid 404040\nellipse 1500 1600 1900 1900\n"
    "moveto 2000 1050\nlineto 2300 1150\nmoveto 3400 1050\nlineto 3400 1150\n"
    "image 100 2400 640 320 checks.png\nimage 800 2400 384 256 photo.png\n"
    "textcolor FF0000\nfont \"CG Times\" -100\ntext 100 2800 Hello\n"
    "font \"DejaVu Sans\" -100\ntext 100 3000 Hello\n";

// Every "ESC *p<x>X ESC *p<y>Y ESC *c1B ESC *c1A" of the listing: the one-pixel rectangle fills
// of the lines drawn as pixel steps, counted by place.
std::map<std::pair<int, int>, int> PixelFills(const std::string& listing) {
  std::map<std::pair<int, int>, int> fills;
  static const std::regex fill("ESC \\*p(-?\\d+)X\nESC \\*p(-?\\d+)Y\nESC \\*c1B\nESC \\*c1A\n");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), fill); it != std::sregex_iterator(); ++it)
    ++fills[{std::stoi((*it)[1]), std::stoi((*it)[2])}];
  return fills;
}

TEST_F(Kodo5ePages, ShapesPatternsImagesPathsAndText) {
  StoreSettings([](PclDevmode& d) { d.fontSubstitution = 1; });
  WritePictures();
  const std::string listing =
      ExpectGolden("kodo5e_page", std::string("document page\npage\n") + kPage + "endpage\nenddoc\n");
  // Unbanded, lines are HP-GL/2 vectors: no pixel fills.
  EXPECT_TRUE(PixelFills(listing).empty());
}

// The same page in bands of 1100 rows: fills, pictures and strokes land at their page rows; a line
// across a band's edge is drawn a pixel step a rectangle, each row once.
TEST_F(Kodo5ePages, BandedPageLandsEveryBandAtItsRows) {
  StoreSettings([](PclDevmode& d) {
    d.banding = 1;
    d.fontSubstitution = 1;
  });
  WritePictures();
  const std::string listing =
      ExpectGolden("kodo5e_banded", std::string("document banded\npage\n") + kPage + "endpage\nenddoc\n");
  const auto fills = PixelFills(listing);
  for (int y = 1050; y < 1150; ++y) EXPECT_EQ(fills.count({3400, y}) ? fills.at({3400, y}) : 0, 1) << y;
  EXPECT_EQ(fills.count({3400, 1150}), 0u);
  // The sloped line: one fill a column, its rows following the line down across the band's edge.
  int columns = 0, last = 1050;
  for (const auto& [place, count] : fills)
    if (place.first >= 2000 && place.first < 2300) {
      ++columns;
      EXPECT_EQ(count, 1) << place.first;
      const double ideal = 1050 + (place.first - 2000) * 100.0 / 300;
      EXPECT_LE(std::abs(place.second - ideal), 1.0) << place.first;
      EXPECT_GE(place.second, last) << place.first;
      last = place.second;
    }
  EXPECT_EQ(columns, 300);
}

// Two pages a sheet with frames, a booklet, and three pages in reverse order.
TEST_F(Kodo5ePages, NupBookletAndReverseOrder) { ExpectPageOrderGoldens("kodo5e_"); }

// The header and rows of each pattern 501 download in a job's bytes.
std::vector<std::string> PatternDownloads(const std::string& bytes) {
  std::vector<std::string> downloads;
  static const std::regex download("\x1B\\*c501G\x1B\\*c(\\d+)W");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), download); it != std::sregex_iterator(); ++it)
    downloads.push_back(bytes.substr(std::size_t(it->position() + it->length()), std::size_t(std::stoi((*it)[1]))));
  return downloads;
}

// The bitmap pattern goes to the printer as pattern 501 at every use: the tile halftoned (black
// and white whatever the thresholds), three times its size under a pattern copy.
TEST_F(Kodo5ePages, ABitmapPatternIsDownloadedAtEveryUse) {
  StoreSettings(nullptr);
  WritePictures();
  ExpectGolden("kodo5e_tile",
               "document tile\npage\nbrush pattern tile.png\nfillrect 100 100 300 300\n"
               "patblt 100 400 200 200 5A\nrect 400 100 600 300\nendpage\nenddoc\n");
  const std::string bytes = RawJob(jobs_);
  // The header and rows the device must get: 1 bits black, each row (width + 7) / 8 bytes.
  const auto expected = [](int scale) {
    std::string pattern{20, 0, 1, 0, 0, char(8 * scale), 0, char(16 * scale), 2, 0x58, 2, 0x58};
    for (int y = 0; y < 8 * scale; ++y)
      for (int k = 0; k < 16 * scale; k += 8) {
        int byte = 0;
        for (int i = 0; i < 8; ++i) byte = byte << 1 | (TilePixel((k + i) / scale, y / scale) == 0);
        pattern += char(byte);
      }
    return pattern;
  };
  const std::vector<std::string> downloads = PatternDownloads(bytes);
  ASSERT_EQ(downloads.size(), 3u);
  EXPECT_EQ(downloads[0], expected(3));  // pattern copy
  EXPECT_EQ(downloads[1], expected(1));  // pattern xor destination
  EXPECT_EQ(downloads[2], expected(3));  // a path filled with the copy pen
  EXPECT_NE(bytes.find("FT22,501;"), std::string::npos);

  // The same tile as a one-bit picture (a two-colour table) reaches the printer as the same rows.
  auto tile = std::make_shared<platform::gdi::Image>();
  tile->width = 16, tile->height = 8, tile->format = BMF_1BPP;
  tile->bgr.assign(platform::gdi::ImageStride(*tile) * 8, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      if (TilePixel(x, y) != 0)
        tile->bgr[std::size_t(y) * platform::gdi::ImageStride(*tile) + std::size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
  {
    platform::gdi::PrinterDc dc(u"PCL5e Queue", nullptr);
    dc.StartDoc(u"mono tile");
    dc.StartPage();
    dc.SelectBrush({platform::gdi::LogBrush::Kind::kPattern, 0, 0, tile});
    dc.PatBlt(100, 400, 200, 200, 0x5A);
    dc.EndPage();
    dc.EndDoc();
  }
  const std::vector<std::string> mono = PatternDownloads(RawJob(++jobs_));
  ASSERT_EQ(mono.size(), 1u);
  EXPECT_EQ(mono[0], expected(1));
}

// The INI's "Nup" key puts the N-up count into the job header.
TEST_F(Kodo5ePages, TheIniNupKeyAnnouncesPagesPerSheet) {
  for (const bool announced : {false, true}) {
    SCOPED_TRACE(announced);
    std::ofstream(DriverFolder() / "kodo5e.ini", std::ios::trunc) << (announced ? "[PJL]\nNup=1\n" : "[PJL]\nNup=2\n");
    StoreSettings([](PclDevmode& d) { d.pagesPerSheet = 4; });
    Print("document nup\npage\nendpage\nenddoc\n");
    const std::string bytes = RawJob(++jobs_);
    EXPECT_EQ(bytes.find("@PJL SET DRIVERNUP = 4\r\n") != std::string::npos, announced);
  }
}

}  // namespace
