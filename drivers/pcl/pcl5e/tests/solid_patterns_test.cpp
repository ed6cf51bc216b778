// Mixes as raster operations, and the grey-shade patterns of solid colours downloaded once a
// document.
#include "kodo5e/solid_patterns.h"

#include <gtest/gtest.h>

#include <string>

#include "job_fixture.h"
#include "kodo5e/gray_patterns.h"

namespace {

using kodo5e_testing::Buffered;

TEST(SolidPatterns, MixesCombineForegroundAndBackgroundOperations) {
  EXPECT_EQ(kodo5e::MixToRops(0x0D0D), 0xF0F0);  // copy pen
  EXPECT_EQ(kodo5e::MixToRops(0x0B0D), 0xAAF0);  // transparent background
  EXPECT_EQ(kodo5e::MixToRops(0x0001), 0xFF00);
  EXPECT_EQ(kodo5e::MixToRops(0x0F0C), 0xFAAF);
}

TEST(SolidPatterns, AGreyIsDownloadedOnceADocument) {
  int32_t cache[kodo5e::kPatternCacheSize] = {};
  int32_t direct = 0;
  pcl::PclChannel channel{};
  // 0x808080: grey (6 x 128 + 3 x 128 + 128) / 20 = 64, pattern id 74.
  EXPECT_EQ(kodo5e::SelectSolidPattern(channel, cache, direct, 0x808080, 0, 0), kodo5e::kPatternDownloaded);
  const std::string first = Buffered(channel);
  EXPECT_EQ(first.substr(0, 12), "\x1B*c74G\x1B*c44W");
  EXPECT_EQ(first.size(), 12u + 44u);
  EXPECT_EQ(cache[64], 74);
  EXPECT_EQ(kodo5e::SelectSolidPattern(channel, cache, direct, 0x808080, 0, 0), kodo5e::kPatternCached);
  EXPECT_EQ(Buffered(channel), first);  // nothing more sent
  // The watermark's grey taken as it stands, once.
  direct = 1;
  EXPECT_EQ(kodo5e::SelectSolidPattern(channel, cache, direct, 200, 1, 0), kodo5e::kPatternDownloaded);
  EXPECT_EQ(direct, 0);
  EXPECT_EQ(cache[200], 210);
  direct = 1;
  EXPECT_EQ(kodo5e::SelectSolidPattern(channel, cache, direct, 5000, 1, 0), -1);
}

TEST(SolidPatterns, AFailedDownloadIsForgotten) {
  int32_t cache[kodo5e::kPatternCacheSize] = {};
  int32_t direct = 0;
  pcl::PclChannel lost{};
  lost.bookletPrint = TRUE;  // the layout route without its spool loses every write
  EXPECT_EQ(kodo5e::SelectSolidPattern(lost, cache, direct, 0x404040, 0, 0), -1);
  EXPECT_EQ(cache[kodo5e::GrayLevel(0x404040)], 0);
}

}  // namespace
