// Expected figures worked out by hand from the rules: HIMETRIC = pixels x 2540 / 96 rounded, back
// the same way; metric margins x dpi x 10 / 2539, inch margins x dpi / 100, truncated.
#include <gtest/gtest.h>

#include "copyrelay/page_geometry.h"

namespace copyrelay {
namespace {

TEST(PageGeometryTest, ScansArePlacedFromTheirPixelsMarginsAndThePrintersResolution) {
  const struct {
    const char* what;
    GeometryInput input;
    int pixelWidth, pixelHeight, printedWidth, printedHeight;
    Margins himetricMargins;
  } cases[] = {
      // A4 at 200 dpi (1654 x 2339 pixels) on a 600 dpi printer, no margins: 4962 x 7017.
      {"A4 200 dpi, no margins",
       {43762, 61886, 200, 200, {0, 0, 0, 0}, true, 600, 600, 4962, 7017},
       1654,
       2339,
       4962,
       7017,
       {0, 0, 0, 0}},
      // The same on a smaller printable area: the width limits, 7017 x 4800 / 4962 = 6787.
      {"A4 200 dpi fitted",
       {43762, 61886, 200, 200, {0, 0, 0, 0}, true, 600, 600, 4800, 6800},
       1654,
       2339,
       4800,
       6787,
       {0, 0, 0, 0}},
      // 4.2 mm margins at 200 dpi: 42 x 200 x 10 / 2539 = 33 pixels, 873 HIMETRIC.
      {"A4 200 dpi, metric margins",
       {43762, 61886, 200, 200, {42, 42, 42, 42}, true, 600, 600, 4962, 7017},
       1654,
       2339,
       4764,
       6819,
       {873, 873, 873, 873}},
      // Letter at 300 dpi, 0.17 inch margins: 51 pixels, 1349 HIMETRIC; 300 dpi printer.
      {"Letter 300 dpi, inch margins",
       {67469, 87313, 300, 300, {17, 17, 17, 17}, false, 300, 300, 2550, 3300},
       2550,
       3300,
       2448,
       3198,
       {1349, 1349, 1349, 1349}},
      // A3 at 200 dpi (2339 x 3308) on A4 at 600 dpi: 7017 x 9924 fitted by the width to
      // 4960 x 7014, the aspect kept.
      {"A3 on A4",
       {61886, 87524, 200, 200, {0, 0, 0, 0}, true, 600, 600, 4960, 7015},
       2339,
       3308,
       4960,
       7014,
       {0, 0, 0, 0}},
      // Uneven margins and resolutions: left 100, right 0 (tenths of a mm) at 300 dpi across,
      // top 50, bottom 0 at 150 dpi down: 118 and 29 pixels; 600 x 600 printer.
      {"uneven",
       {33867, 67733, 300, 150, {100, 50, 0, 0}, true, 600, 600, 10000, 11000},
       1280,
       2560,
       2324,
       10124,
       {3122, 767, 0, 0}},
  };
  for (const auto& c : cases) {
    const PageGeometry g = ComputePageGeometry(c.input);
    EXPECT_EQ(g.pixelWidth, c.pixelWidth) << c.what;
    EXPECT_EQ(g.pixelHeight, c.pixelHeight) << c.what;
    EXPECT_EQ(g.printedWidth, c.printedWidth) << c.what;
    EXPECT_EQ(g.printedHeight, c.printedHeight) << c.what;
    EXPECT_EQ(g.himetricMargins.left, c.himetricMargins.left) << c.what;
    EXPECT_EQ(g.himetricMargins.top, c.himetricMargins.top) << c.what;
    EXPECT_EQ(g.himetricMargins.right, c.himetricMargins.right) << c.what;
    EXPECT_EQ(g.himetricMargins.bottom, c.himetricMargins.bottom) << c.what;
  }
}

TEST(PageGeometryTest, TilesCutTheSourceInFourByFourFromTheTopLeft) {
  // The metric case above: source 43762 - 2 x 873 = 42016 wide (tiles of 10504), 61886 - 2 x 873
  // = 60140 high (tiles of -15035 from 61013 down); printed 4764 x 6819 in tiles of 1191 x 1704.
  const GeometryInput input{43762, 61886, 200, 200, {42, 42, 42, 42}, true, 600, 600, 4962, 7017};
  const PageGeometry g = ComputePageGeometry(input);
  const std::vector<RenderCall> tiles = g.Calls(input, true);
  ASSERT_EQ(tiles.size(), 16u);
  EXPECT_EQ(tiles[0], (RenderCall{0, 0, 1191, 1704, 873, 61013, 10504, -15035}));
  EXPECT_EQ(tiles[1], (RenderCall{0, 1704, 1191, 1704, 873, 61013 - 15035, 10504, -15035}));
  EXPECT_EQ(tiles[15], (RenderCall{3573, 5112, 1191, 1704, 873 + 3 * 10504, 61013 - 3 * 15035, 10504, -15035}));
  EXPECT_EQ(g.Calls(input, false), (std::vector<RenderCall>{{0, 0, 4764, 6819, 873, 61013, 42016, -60140}}));
}

}  // namespace
}  // namespace copyrelay
