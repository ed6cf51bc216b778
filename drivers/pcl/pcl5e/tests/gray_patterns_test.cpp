// The dither tables against the values the design fixes, the thresholds and grey patterns made from
// them, and a pattern download read back by the independent reader.
#include "kodo5e/gray_patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "pclread/pcl5_reader.h"

namespace {

using Bytes = std::vector<BYTE>;

// Compares the order and curve tables with fixed values, then follows them through the code that
// uses them. BuildGrayPatterns combines an order table, a curve table and a density into a
// threshold matrix, and the later tests pass such a matrix to the level patterns, the pattern
// download and the bitmap halftone. The tests share no state, so a wrong table shows up first here
// and then in the results built on it.
TEST(GrayPatterns, TablesBeginAndEndWithTheFixedValuesAndFall) {
  const Bytes order12(kodo5e::kOrder12, kodo5e::kOrder12 + 144), order16(kodo5e::kOrder16, kodo5e::kOrder16 + 256);
  EXPECT_EQ(Bytes(order12.begin(), order12.begin() + 16),
            (Bytes{40, 32, 56, 75, 99, 107, 43, 35, 59, 72, 96, 104, 0, 16, 48, 91}));
  EXPECT_EQ(Bytes(order16.begin(), order16.begin() + 8), (Bytes{144, 206, 78, 14, 46, 190, 169, 217}));
  // Sorted, the order table must equal 0, 1, 2 and so on up to its last cell. That shows no index
  // is missing or doubled, so curve[order[i]] stays inside the curve table and uses each of its
  // entries once.
  for (const Bytes* order : {&order12, &order16}) {
    Bytes sorted = *order;
    std::sort(sorted.begin(), sorted.end());
    Bytes identity(order->size());
    std::iota(identity.begin(), identity.end(), BYTE(0));
    EXPECT_EQ(sorted, identity) << "a permutation of the cells";
  }
  const Bytes curve12(kodo5e::kCurve12, kodo5e::kCurve12 + 144), curve16(kodo5e::kCurve16, kodo5e::kCurve16 + 256);
  EXPECT_EQ(Bytes(curve12.begin(), curve12.begin() + 8), (Bytes{254, 254, 252, 251, 249, 247, 245, 244}));
  EXPECT_EQ(Bytes(curve12.end() - 15, curve12.end()), (Bytes{2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  Bytes head16(15, 254);
  head16.insert(head16.end(), {253, 253, 253, 253, 253, 252});
  EXPECT_EQ(Bytes(curve16.begin(), curve16.begin() + 21), head16);
  EXPECT_EQ(Bytes(curve16.end() - 3, curve16.end()), (Bytes{1, 1, 4}));
  EXPECT_TRUE(std::is_sorted(curve12.rbegin(), curve12.rend()));
  // The last entry of the 16-cell curve is 4, after a run of 1s, so it breaks the fall. The
  // reversed check starts one entry further in to leave it out.
  EXPECT_TRUE(std::is_sorted(curve16.rbegin() + 1, curve16.rend()));
}

TEST(GrayPatterns, ThresholdsAreDensityPlusCurveWithinBounds) {
  // Cell 1 selects the 12 x 12 tables and cell 0 the 16 x 16 ones. The densities of -300 and 300
  // push all sums past a bound, so the whole matrix becomes 1 or 254.
  for (int cell : {0, 1})
    for (int density : {-300, -20, 0, 17, 300}) {
      const kodo5e::ThresholdMatrix m = kodo5e::BuildGrayPatterns(cell, density);
      const int w = cell == 1 ? 12 : 16;
      ASSERT_EQ(m.width, w);
      const BYTE* order = cell == 1 ? kodo5e::kOrder12 : kodo5e::kOrder16;
      const BYTE* curve = cell == 1 ? kodo5e::kCurve12 : kodo5e::kCurve16;
      // For example, kOrder12[12] is 0 and kCurve12[0] is 254, so that cell's threshold is 254 at
      // density 0, 234 at density -20, and still 254 at density 17, where the sum of 271 is cut
      // back.
      for (int i = 0; i < w * w; ++i)
        ASSERT_EQ(m.thresholds[i], std::clamp(density + curve[order[i]], 1, 254)) << cell << " " << density << " " << i;
    }
}

TEST(GrayPatterns, LevelsRunFromAllBlackToAllWhite) {
  for (int cell : {0, 1})
    for (int density : {-300, 0, 300}) {
      const kodo5e::ThresholdMatrix m = kodo5e::BuildGrayPatterns(cell, density);
      BYTE black[32], white[32], previous[32];
      const int size = kodo5e::GrayLevelPattern(m, 0, black);
      // A row takes two bytes in both sizes: 12 rows make 24 bytes and 16 rows make 32.
      ASSERT_EQ(size, cell == 1 ? 24 : 32);
      kodo5e::GrayLevelPattern(m, 127, white);
      for (int row = 0; row < size / 2; ++row) {
        EXPECT_EQ(black[2 * row], 0xFF);
        EXPECT_EQ(black[2 * row + 1], cell == 1 ? 0xF0 : 0xFF);  // 12-pixel rows end in four 0 bits
        EXPECT_EQ(white[2 * row] | white[2 * row + 1], 0);
      }
      // A cell black at a level is black at every darker level.
      kodo5e::GrayLevelPattern(m, 0, previous);
      for (int level = 1; level < kodo5e::kGrayLevels; ++level) {
        BYTE current[32];
        kodo5e::GrayLevelPattern(m, level, current);
        // A bit set at this level must already be set at the level before, so bits may only be
        // cleared as the level rises. Checking neighbours is enough, because the rule carries from
        // level to level.
        for (int k = 0; k < size; ++k) ASSERT_EQ(current[k] & ~previous[k], 0) << level;
        std::copy(current, current + 32, previous);
      }
    }
  EXPECT_EQ(kodo5e::GrayLevel(0x000000), 0);
  EXPECT_EQ(kodo5e::GrayLevel(0xFFFFFF), 127);
  // A COLORREF keeps red in its low byte, so 0x0000FF is pure red. The division gives 38.25, which
  // is cut to 38.
  EXPECT_EQ(kodo5e::GrayLevel(0x0000FF), 38);  // red: 3 x 255 / 20
}

TEST(GrayPatterns, ADownloadCarriesTheHeaderAndThePattern) {
  const kodo5e::ThresholdMatrix m = kodo5e::BuildGrayPatterns(1, 0);
  pcl::PclChannel channel{};
  ASSERT_TRUE(kodo5e::DownloadGrayPattern(channel, 10, m, 0));
  const std::string sent(reinterpret_cast<const char*>(channel.output.bytes), std::size_t(channel.output.count));
  std::string expected = "\x1B*c10G\x1B*c36W";
  // The explicit length of 12 is needed because the header holds zero bytes, and a plain string
  // literal would end at the first of them. With 12 rows of two bytes after it, the data is 12 +
  // 24 = 36 bytes, the count in the W command.
  expected += std::string("\x14\x00\x01\x00\x00\x0C\x00\x0C\x02\x58\x02\x58", 12);
  for (int row = 0; row < 12; ++row) expected += "\xFF\xF0";
  EXPECT_EQ(sent, expected);
  const pclread::Pcl5Listing listing =
      pclread::ReadPcl5(std::span<const std::uint8_t>(channel.output.bytes, std::size_t(channel.output.count)));
  // The listing has no third line, so the 36 announced bytes cover the header and pattern exactly
  // and nothing is left over to be read as a command.
  EXPECT_EQ(listing.lines, (std::vector<std::string>{"ESC *c10G", "ESC *c36W data=36"}));
}

// Thresholds are held within 1 to 254, so a source value of 0 lies below all of them and 255 above
// all of them. This is what keeps pure black and white free of dots at extreme densities.
TEST(GrayPatterns, WhiteAndBlackImagesStaySoWhateverTheDensity) {
  for (int density : {-300, 300}) {
    const kodo5e::ThresholdMatrix m = kodo5e::BuildGrayPatterns(0, density);
    const kodo5e::MonoImage image{16, 2, 2};
    for (BYTE value : {BYTE(0), BYTE(255)}) {
      // The output starts as 0x5A, which is neither expected result, so a byte the halftone skips
      // is noticed. A 24-bit row of 16 pixels takes 48 bytes, already a multiple of four, so it
      // needs no padding.
      std::vector<BYTE> description(40, 0), pixels(48 * 2, value), out(4, 0x5A);
      description[0] = 40, description[4] = 16, description[8] = 2, description[12] = 1, description[14] = 24;
      // The destination position 3, 7 does not shift anything inside the image: all 16 x 2 pixels
      // must still be filled.
      ASSERT_TRUE(kodo5e::StretchHalftoneBitmap(m, image, 3, 7, 16, 2, 0, 0, 16, 2, pixels, description, out.data()));
      EXPECT_EQ(out, Bytes(4, value == 0 ? 0xFF : 0x00)) << density;
    }
  }
}

}  // namespace
