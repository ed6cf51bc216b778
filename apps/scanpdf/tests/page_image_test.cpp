// The preview's page reader: TIFF pages in each coding the device uses, decoded to the pixels
// libtiff's own reader gives; JPEG pages through Qt; anything else none.
#include "pagemill/page_image.h"

#include <QColor>
#include <gtest/gtest.h>
#include <tiffio.h>

#include "pagecodec_testing/page_fixtures.h"
#include "platform_testing/fresh_root.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;

bool Black(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(PageImageTest, DecodesTheDevicesPageFiles) {
  const pagecodec_testing::Bitmap bitmap = pagecodec_testing::TextLikeBitmap(77, 45, 3);
  for (const auto& [compression, name] :
       {std::pair{COMPRESSION_CCITTFAX3, "T.4"}, std::pair{COMPRESSION_CCITTFAX4, "T.6"},
        std::pair{COMPRESSION_JBIG, "JBIG"}}) {
    const fs::path file = platform_testing::CurrentRoot() / (std::string(name) + ".tif");
    pagecodec_testing::WriteTiff(file, bitmap, compression);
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

}  // namespace
}  // namespace pagemill
