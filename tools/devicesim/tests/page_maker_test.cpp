// The page maker's pages read back with libtiff and libjpeg, and state file pages made from a
// PNG picture beside the file.
#include "devicesim/page_maker.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

#include "devicesim/state_file.h"
#include "platform_testing/fresh_root.h"

namespace devicesim {
namespace {

// A 2 x 2 checkered picture of 19 x 7 pixels with one red pixel (dark enough to be black).
Picture Checkered() {
  // Starts out all white; the loop then blackens the dark squares. A width of 19 is not a multiple
  // of 8, so a row packed at one bit a pixel ends in a partly used byte.
  Picture picture{19, 7, std::vector<std::uint8_t>(19 * 7 * 3, 0xFF)};
  // A pixel turns black where x / 2 + y / 2 is odd. In row 0, x = 1 gives 0 and stays white, x = 2
  // gives 1 and goes black.
  for (std::uint32_t y = 0; y < 7; ++y)
    for (std::uint32_t x = 0; x < 19; ++x)
      if ((x / 2 + y / 2) % 2) std::fill_n(picture.rgb.data() + (y * 19 + x) * 3, 3, 0);
  picture.rgb[0] = 0x90, picture.rgb[1] = 0, picture.rgb[2] = 0;
  return picture;
}

std::string Png(const Picture& picture) {
  png_image image{};
  // libpng's simplified API requires a zeroed png_image with its version set before any call.
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng writes nothing and stores the memory needed in size.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), 0, nullptr));
  std::string bytes(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgb.data(), 0, nullptr));
  // The second call sets size to the bytes really written, so the string is trimmed to match.
  bytes.resize(size);
  return bytes;
}

TEST(PageMaker, TiffPagesOfEveryCodingReadBackWithLibtiff) {
  const PageImage page = BlackAndWhite(ReadPngPicture(Png(Checkered())));
  EXPECT_FALSE(page.White(0, 0));  // the red pixel
  EXPECT_TRUE(page.White(1, 0));
  EXPECT_FALSE(page.White(2, 0));
  for (const PageCoding coding : {PageCoding::Mh, PageCoding::Mr, PageCoding::Mmr, PageCoding::Uncompressed})
    for (const bool bigEndian : {false, true}) {
      // 7 rows at 3 a strip make strips of 3, 3 and 1 rows, so a short last strip is covered too.
      const std::string file =
          MakeTiffPage(page, {.coding = coding, .bigEndian = bigEndian, .fillOrder = 2, .rowsPerStrip = 3});
      EXPECT_EQ(file.substr(0, 2), bigEndian ? "MM" : "II");
      const std::vector<PageImage> pages = DecodeTiffPages(file);
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_EQ(pages[0].rows, page.rows) << static_cast<int>(coding);
    }
}

TEST(PageMaker, StateFilePagesAreMadeFromAPictureBesideTheFile) {
  const std::filesystem::path folder = platform_testing::CurrentRoot();
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before LoadStateFile reads it.
  std::ofstream(folder / "page.png", std::ios::binary) << Png(Checkered());
  std::ofstream(folder / "box.ini") << "[folder 1]\n[document 5]\nfolder = 1\n"
                                       "page1 = picture page.png mmr 300\npage2 = picture page.png jpeg 150\n";
  const ScanBox box = LoadStateFile(folder / "box.ini").state.scanBox;
  const BoxDocument& document = box.folders.at(0).documents.at(0);
  ASSERT_EQ(document.pages.size(), 2u);
  EXPECT_EQ(document.pages[0].width, 19);
  EXPECT_EQ(document.pages[0].xDpi, 300);
  EXPECT_EQ(DecodeTiffPages(document.pages[0].bytes).at(0).rows, BlackAndWhite(Checkered()).rows);
  // JPEG is lossy, so this page is checked by its opening marker and not by its pixels.
  EXPECT_EQ(document.pages[1].bytes.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(document.pages[1].yDpi, 150);

  // In turn: a file that does not exist, an unknown coding, a resolution of zero, and an existing
  // file that is not a PNG.
  for (const char* value : {"picture missing.png mmr 300", "picture page.png gif 300", "picture page.png mmr 0",
                            "picture box.ini mmr 300"}) {
    std::ofstream(folder / "bad.ini") << "[folder 1]\n[document 5]\nfolder = 1\npage1 = " << value << "\n";
    EXPECT_THROW(LoadStateFile(folder / "bad.ini"), StateFileError) << value;
  }
  // page.png does exist, but ParseStateFile gets text alone and so has no folder in which to look
  // for it.
  EXPECT_THROW(ParseStateFile("[folder 1]\n[document 5]\nfolder = 1\npage1 = picture page.png mmr 300\n"),
               StateFileError);
}

}  // namespace
}  // namespace devicesim
