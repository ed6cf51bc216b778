// MultiTiffEncode read back with libtiff: one file, every page equal to its page file in pixels
// and resolution, whatever coding the page came in.
#include <gtest/gtest.h>
#include <tiffio.h>

#include "pagecodec_testing/page_fixtures.h"
#include "pagecodec/pagecodec.h"
#include "platform/error.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

using namespace pagecodec_testing;
namespace fs = std::filesystem;

TEST(MultiTiffEncodeTest, PagesReadBackEqual) {
  const fs::path folder = platform_testing::CurrentRoot() / "save";
  const fs::path output = platform_testing::CurrentRoot() / "out" / "scan.tif";
  fs::create_directories(folder);
  fs::create_directories(output.parent_path());
  const std::u16string out = platform::Utf8ToWide(output.string()), in = platform::Utf8ToWide(folder.string());
  Bitmap pages[] = {TextLikeBitmap(203, 120, 7), TextLikeBitmap(96, 300, 8), TextLikeBitmap(17, 5, 9)};
  pages[0].xDpi = pages[0].yDpi = 200;
  pages[1].xDpi = 400;
  pages[1].yDpi = 200;
  pages[2].xDpi = pages[2].yDpi = 600;
  // A T.4 page of libtiff's, a JBIG page as the device codes it, an uncompressed one.
  WriteTiff(folder / PageName(0x2A, 3, "tif"), pages[0], COMPRESSION_CCITTFAX3);
  WriteDevicePage(folder / PageName(0x2A, 4, "tif"), pages[1], devicesim::PageCoding::Jbig);
  WriteTiff(folder / PageName(0x2A, 5, "tif"), pages[2], COMPRESSION_NONE);
  WriteFile(output, "the old file");

  ASSERT_EQ(MultiTiffEncode(out.c_str(), 0x2A, 3, 5, in.c_str()), 3);
  const auto read = ReadTiffPages(output);
  ASSERT_EQ(read.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(read[i] == pages[i]) << "page " << i + 3;

  // A page refused later in the range keeps the file just written.
  const std::string written = ReadFile(output);
  fs::remove(folder / PageName(0x2A, 5, "tif"));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(MultiTiffEncode(out.c_str(), 0x2A, 3, 5, in.c_str()), 0);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(ReadFile(output) == written);
  EXPECT_EQ(std::distance(fs::directory_iterator(output.parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
