// The preview's page reader: TIFF pages in each coding the device uses, as the simulator's page
// maker writes them, decoded to the pixels they were made of; JPEG pages through Qt; anything else
// none.
#include "pagemill/page_image.h"

#include <QColor>
#include <gtest/gtest.h>

#include "devicesim_testing/cut_pages.h"
#include "pagecodec_testing/page_fixtures.h"
#include "platform_testing/fresh_root.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;

bool Black(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(PageImageTest, DecodesTheDevicesPageFiles) {
  using devicesim::PageCoding;
  const pagecodec_testing::Bitmap bitmap = pagecodec_testing::TextLikeBitmap(77, 45, 3);
  for (const auto& [coding, name] : {std::pair{PageCoding::Mh, "MH"}, std::pair{PageCoding::Mr, "MR"},
                                     std::pair{PageCoding::Mmr, "T.6"}, std::pair{PageCoding::Jbig, "JBIG"}}) {
    const fs::path file = platform_testing::CurrentRoot() / (std::string(name) + ".tif");
    pagecodec_testing::WriteDevicePage(file, bitmap, coding);
    const QImage image = LoadPageImage(file);
    ASSERT_EQ(image.size(), QSize(77, 45)) << name;
    int wrong = 0;
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 77; ++x) {
        const bool black = (bitmap.rows[static_cast<std::size_t>(y * 10 + x / 8)] >> (7 - x % 8)) & 1;
        wrong += Black(image, x, y) != black;
      }
    EXPECT_EQ(wrong, 0) << name;
  }

  const fs::path jpeg = platform_testing::CurrentRoot() / "page.jpg";
  pagecodec_testing::WriteFile(jpeg, pagecodec_testing::MakeJpeg(30, 20, 150, 1));
  EXPECT_EQ(LoadPageImage(jpeg).size(), QSize(30, 20));

  const std::pair<const char*, std::string> refused[] = {
      {"empty.tif", ""}, {"text.tif", "not a page"}, {"cut.tif", "II*\0\x08\0\0\0"}, {"cut.jpg", "\xFF\xD8\xFF"}};
  for (const auto& [name, bytes] : refused) {
    pagecodec_testing::WriteFile(platform_testing::CurrentRoot() / name, bytes);
    EXPECT_TRUE(LoadPageImage(platform_testing::CurrentRoot() / name).isNull()) << name;
  }
  EXPECT_TRUE(LoadPageImage(platform_testing::CurrentRoot() / "missing.tif").isNull());
}

// A downloaded page is whole when its data decodes to its end; one cut short, in any coding, is not,
// nor a JPEG page whose data ends early though its end marker follows.
TEST(PageImageTest, APageFileIsWholeOnlyWhenItsDataDecodesToTheEnd) {
  using devicesim::PageCoding;
  const fs::path folder = platform_testing::CurrentRoot();
  const pagecodec_testing::Bitmap bitmap = pagecodec_testing::TextLikeBitmap(77, 45, 3);
  int page = 0;
  for (const PageCoding coding : {PageCoding::Mh, PageCoding::Mr, PageCoding::Mmr, PageCoding::Jbig}) {
    const fs::path file = folder / pagecodec_testing::PageName(0x2A, ++page, "tif");
    pagecodec_testing::WriteDevicePage(file, bitmap, coding);
    EXPECT_TRUE(PageFileIsWhole(folder, 0x2A, page, false)) << page;
    pagecodec_testing::WriteFile(file, devicesim::testing::CutTiffStrip(pagecodec_testing::ReadFile(file), 30));
    EXPECT_FALSE(PageFileIsWhole(folder, 0x2A, page, false)) << page;
  }
  const std::string jpeg = pagecodec_testing::MakeJpeg(120, 80, 150, 1);
  const auto writeJpeg = [&](const std::string& bytes) {
    pagecodec_testing::WriteFile(folder / pagecodec_testing::PageName(0x2A, 9, "jpg"), bytes);
    return PageFileIsWhole(folder, 0x2A, 9, true);
  };
  EXPECT_TRUE(writeJpeg(jpeg));
  EXPECT_FALSE(writeJpeg(devicesim::testing::CutJpeg(jpeg, jpeg.size() / 2)));
  EXPECT_FALSE(writeJpeg(devicesim::testing::CutJpeg(jpeg, jpeg.size() / 2) + "\xFF\xD9"));
  EXPECT_FALSE(PageFileIsWhole(folder, 0x2A, 10, true));
}

}  // namespace
}  // namespace pagemill
