// The conversion of decoded pages for transfers, the bitmap file operations and the temporary
// folder.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "twain_datasource/page_bitmap.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/page_resample.h"

namespace tavds {
namespace {

// Makes a page of one colour. A 0 bit is black and a 1 bit white, and the padding at the end of
// each row is filled the same way.
PageBitmap Bitonal(std::uint32_t width, std::uint32_t height, std::uint32_t dpi, bool black) {
  PageBitmap page{width, height, 1, dpi, dpi, {}};
  page.rows.assign(page.Stride() * height, black ? 0x00 : 0xFF);
  return page;
}

bool WhiteAt(const PageBitmap& page, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* row = page.rows.data() + page.Stride() * y;
  // The leftmost pixel is the top bit: x = 10 is read from byte 1, shifted right by 5.
  if (page.bitCount == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
  if (page.bitCount == 8) return row[x] == 0xFF;
  return row[3 * x] == 0xFF && row[3 * x + 1] == 0xFF && row[3 * x + 2] == 0xFF;
}

TEST(PageConversion, ResolutionFixedSizeAndPixelTypeGiveTheOutputSizeDepthAndPlacement) {
  // Paper sizes are in hundredths of an inch, so 826 x 1168 at 200 dpi gives 1652 x 2336 pixels.
  // In the cropped case 3400 x 4400 at 400 dpi first shrinks to 1700 x 2200; 48 columns are then
  // cut off and 136 white rows added below.
  const struct {
    const char* name;
    PageBitmap page;
    ConversionTargets targets;
    std::uint32_t width, height, dpi;
    int bitCount;
    std::uint32_t coveredWidth, coveredHeight;  // black from the page, white beyond
  } cases[] = {
      {"400 to 200 dpi",
       Bitonal(3400, 4400, 400, true),
       {.pixelType = TWPT_BW, .convertResolution = true, .xResolution = 200, .yResolution = 200},
       1700,
       2200,
       200,
       1,
       1700,
       2200},
      {"A4 at 200 dpi, smaller page",
       Bitonal(1600, 2000, 200, true),
       {.pixelType = TWPT_BW, .fixedSize = true, .paperWidth = 826, .paperHeight = 1168},
       1652,
       2336,
       200,
       1,
       1600,
       2000},
      {"A4 at 200 dpi from 400 dpi, cropped",
       Bitonal(3400, 4400, 400, true),
       {.pixelType = TWPT_GRAY,
        .convertResolution = true,
        .xResolution = 200,
        .yResolution = 200,
        .fixedSize = true,
        .paperWidth = 826,
        .paperHeight = 1168},
       1652,
       2200 + 136,
       200,
       8,
       1652,
       2200},
      {"to RGB unscaled", Bitonal(33, 7, 300, true), {.pixelType = TWPT_RGB}, 33, 7, 300, 24, 33, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PageBitmap out = ResampleBitonalPage(c.page, c.targets);
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(out.xDpi, c.dpi);
    EXPECT_EQ(out.yDpi, c.dpi);
    EXPECT_EQ(out.bitCount, c.bitCount);
    ASSERT_EQ(out.rows.size(), out.Stride() * out.height);
    // Probes the first pixel, the last one covered by the page and the last of the output in both
    // directions. Where page and output end together, the last two are the same pixel.
    for (std::uint32_t y : {0u, c.coveredHeight - 1, c.height - 1})
      for (std::uint32_t x : {0u, c.coveredWidth - 1, c.width - 1}) {
        const bool covered = x < c.coveredWidth && y < c.coveredHeight;
        EXPECT_EQ(WhiteAt(out, x, y), !covered) << x << "," << y;
      }
  }
}

TEST(PageConversion, AJpegPageKeepsItsSizeWhenItsResolutionIsTheTarget) {
  // Ten RGB pixels take 30 bytes, padded to a row of 32.
  PageBitmap colour{10, 4, 24, 300, 300, std::vector<std::uint8_t>(32 * 4, 0x40)};
  const PageBitmap same = ResampleJpegPage(
      colour, {.pixelType = TWPT_RGB, .convertResolution = true, .xResolution = 300, .yResolution = 300});
  EXPECT_EQ(same.rows, colour.rows);
  EXPECT_EQ(same.width, 10u);
  // A paper width of 0 would leave a page without columns, so it has to throw.
  EXPECT_THROW(ResampleJpegPage(colour, {.pixelType = TWPT_RGB, .fixedSize = true, .paperWidth = 0, .paperHeight = 5}),
               std::runtime_error);
  // At 0.5 dpi the 8 pixels would shrink to 0.02 of a pixel.
  EXPECT_THROW(ResampleBitonalPage(Bitonal(8, 8, 200, false),
                                   {.convertResolution = true, .xResolution = 0.5f, .yResolution = 200}),
               std::runtime_error);
  // At a million dpi 8 pixels become 40000 each way, about 4.8 GB of RGB rows, which must be
  // refused rather than allocated.
  EXPECT_THROW(
      ResampleBitonalPage(Bitonal(8, 8, 200, false),
                          {.pixelType = TWPT_RGB, .convertResolution = true, .xResolution = 1e6f, .yResolution = 1e6f}),
      std::runtime_error);
}

TEST(PageConversion, TheCurrentDibLoadsFlipsAndWritesAsABitmapFile) {
  ASSERT_TRUE(CreateTemporaryFolder());
  const std::filesystem::path first = TemporaryFolder() / "a.bmp", second = TemporaryFolder() / "b.bmp";
  // Nine 1-bit pixels need 2 bytes, padded to 4, so the three rows take 12 bytes. Each row starts
  // with a different byte to make their order visible.
  const std::uint8_t rows[] = {0x00, 0, 0, 0, 0xFF, 0, 0, 0, 0x0F, 0, 0, 0};
  ASSERT_TRUE(WriteBmpFile(first, rows, 9, 3, 300, 300, kBits1));
  ASSERT_TRUE(SelectCurrentBitmap(first));
  EXPECT_EQ(CurrentBitmap().header.biSizeImage, 12u);
  // 300 dpi is 300 * 10000 / 254 = 11811 pixels per metre, rounded down.
  EXPECT_EQ(CurrentBitmap().header.biXPelsPerMeter, 11811);
  ASSERT_NE(LoadCurrentDib(), nullptr);
  // The block holds the 40-byte info header, two 4-byte palette entries and the 12 bytes of rows,
  // without the file header.
  EXPECT_EQ(GlobalSize(LoadCurrentDib()), 40u + 8 + 12);
  FlipDibRows();
  ASSERT_TRUE(WriteDibFile(second));
  const std::uint8_t flipped[] = {0x0F, 0, 0, 0, 0xFF, 0, 0, 0, 0x00, 0, 0, 0};
  // Writing the rows already reversed gives the file to compare with. The first file can be
  // overwritten because the DIB was loaded into memory before.
  ASSERT_TRUE(WriteBmpFile(first, flipped, 9, 3, 300, 300, kBits1));
  std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
  EXPECT_EQ(TakeCurrentDib(), nullptr);  // freed by the write
  DeleteTemporaryFolder();
}

TEST(PageConversion, TheTemporaryFolderIsPrivateNewAndRemovedWithoutFollowingLinks) {
  ASSERT_TRUE(CreateTemporaryFolder());
  const std::filesystem::path first = TemporaryFolder();
  EXPECT_EQ(first.parent_path(), platform::KnownFolder(platform::Folder::Temp));
  struct stat info {};
  // lstat does not follow links, so a link to a directory would fail the next check.
  ASSERT_EQ(::lstat(first.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // What a link inside points at survives the removal.
  const std::filesystem::path outside = platform::KnownFolder(platform::Folder::Documents) / "keep";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "file.txt") << "kept";
  std::filesystem::create_directory_symlink(outside, first / "link");
  // A subfolder with a file in it makes the removal go down more than one level.
  std::filesystem::create_directories(first / "sub");
  std::ofstream(first / "sub" / "page.img") << "x";

  // Creating a folder again removes the previous one with its contents and picks a new name.
  ASSERT_TRUE(CreateTemporaryFolder());
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_NE(TemporaryFolder(), first);
  // The link itself went with the folder, but its target keeps its file.
  EXPECT_TRUE(std::filesystem::exists(outside / "file.txt"));
  DeleteTemporaryFolder();
  EXPECT_TRUE(TemporaryFolder().empty());
}

}  // namespace
}  // namespace tavds
