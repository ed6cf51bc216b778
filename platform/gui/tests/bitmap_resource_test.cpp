/*
 * Compares bitmaps loaded from the resources of probe libraries with what Qt reads from the image
 * files. Further tests cover the search order along a chain of modules and the null image expected
 * for malformed bytes. The fixture loads both libraries before each test and frees them after it.
 */
#include "platform/bitmap_resource.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/module_resource.h"
#include "platform_testing/fresh_root.h"

namespace {

QImage QtReads(const char* file) {
  QImage image;
  EXPECT_TRUE(image.load(QString(RESOURCE_FILES "/") + file)) << file;
  return image;
}

class BitmapResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    probe_ = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "ResourceProbe.dll");
    language_ = platform::LoadLibraryFrom(platform_testing::BinaryFolder(), "ResourceLanguageProbe.dll");
    ASSERT_NE(probe_, nullptr);
    ASSERT_NE(language_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, so either handle may still be null.
    if (language_) platform::FreeLibrary(language_);
    if (probe_) platform::FreeLibrary(probe_);
  }

  HMODULE probe_ = nullptr;
  HMODULE language_ = nullptr;
};

TEST_F(BitmapResourceTest, EachDepthGivesTheImageQtReadsFromTheFile) {
  const struct {
    UINT id;
    const char* file;
  } cases[] = {{101, "depth1.bmp"},      {102, "depth4.bmp"},  {103, "depth8.bmp"},  {104, "depth16.bmp"},
               {105, "depth16_565.bmp"}, {106, "depth24.bmp"}, {107, "depth32.bmp"}, {108, "picture.png"}};
  const HMODULE chain[] = {probe_};
  for (const auto& c : cases) {
    const QImage expected = QtReads(c.file);
    // Two null images compare equal, so an unreadable file must stop the test before the
    // comparison.
    ASSERT_FALSE(expected.isNull()) << c.file;
    const QImage image = platform::gui::LoadBitmapResource(chain, c.id);
    EXPECT_EQ(image.size(), QSize(13, 7)) << c.file;
    EXPECT_TRUE(image == expected) << c.file;
  }
}

TEST_F(BitmapResourceTest, TheLanguageLibraryReplacesTheProgramsBitmap) {
  // Bitmap 106 is expected from the language library, 107 from the program behind it, and 109 from
  // neither.
  const HMODULE chain[] = {language_, probe_};
  EXPECT_TRUE(platform::gui::LoadBitmapResource(chain, 106) == QtReads("language_depth24.bmp"));
  EXPECT_TRUE(platform::gui::LoadBitmapResource(chain, 107) == QtReads("depth32.bmp"));
  // Cleared so that the code checked below must come from this lookup.
  SetLastError(0);
  EXPECT_TRUE(platform::gui::LoadBitmapResource(chain, 109).isNull());
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST(BitmapResourceBytes, DamagedBitmapsGiveNoImage) {
  const BYTE coreOnly[] = {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 8, 0};                // colours missing
  const BYTE oddHeader[] = {41, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};  // no such header
  BYTE manyColours[44] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0};
  // Bytes 32 to 35 read little-endian as 0x7F0000FF colours, though only four bytes follow the
  // 40-byte header. At four bytes a colour the table size overflows 32 bits.
  manyColours[32] = 0xFF;  // biClrUsed far beyond the bytes
  manyColours[35] = 0x7F;
  for (std::span<const BYTE> bytes : {std::span<const BYTE>(coreOnly), std::span<const BYTE>(oddHeader),
                                      std::span<const BYTE>(manyColours), std::span<const BYTE>()})
    EXPECT_TRUE(platform::gui::ImageFromBitmapResource(bytes).isNull()) << bytes.size();
}

}  // namespace
