// Pictures: JPEGs made here with libjpeg, decoded by the picture object; their HIMETRIC size from
// the JFIF density; rendering a HIMETRIC source (y bottom-up) onto the recorder's page, read back
// from the page file it writes.
#include "platformgdi/picture.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "platformgdi_testing/recorder_queue.h"

using namespace platformgdi_testing;
using namespace platform::gdi;

namespace {

// The density fields MakeJpeg writes. Unit 0 gives only an aspect ratio, 1 means dots per inch and
// 2 dots per centimetre. The defaults write a header with zero density.
struct Jfif {
  bool header = true;
  UINT8 unit = 1;
  UINT16 x = 0, y = 0;
};

// A JPEG of `width` x `height` whose pixel colour (R, G, B) is `colour(x, y)`.
std::vector<BYTE> MakeJpeg(int width, int height, Jfif jfif,
                           const std::function<std::array<BYTE, 3>(int, int)>& colour) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler has to be in place before jpeg_create_compress, which reports its own
  // failures through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output itself and sets the final buffer and size in
  // jpeg_finish_compress, so neither may be read earlier, and the caller frees the buffer.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They also reset the density and
  // the JFIF header switch, so the values from jfif must be assigned afterwards.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  info.write_JFIF_header = jfif.header;
  info.density_unit = jfif.unit;
  info.X_density = jfif.x;
  info.Y_density = jfif.y;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(std::size_t(width) * 3);
  // jpeg_write_scanlines advances next_scanline, which ends the loop and also serves as the y
  // passed to colour. One row buffer is enough because each row is consumed before the next is
  // filled.
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width; ++x) {
      const auto c = colour(x, int(info.next_scanline));
      std::copy(c.begin(), c.end(), row.begin() + x * 3);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<BYTE> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

std::array<BYTE, 3> Grey(int, int) { return {0x80, 0x80, 0x80}; }

// The reported DPI follows the file, but the size is pixels * 2540 / 96, rounded to nearest: 600
// pixels give 15875, 300 give 7937.5 and so 7938, and one pixel gives 26. For 100 dots per
// centimetre the DPI is 100 * 2.54 = 254. Without a usable density the DPI is 96.
TEST(PictureTest, HimetricSizeIsAtTheScreensResolutionWhateverTheJfifDensity) {
  const struct {
    const char* what;
    int width, height;
    Jfif jfif;
    double dpiX, dpiY;
    LONG himetricWidth, himetricHeight;
  } cases[] = {
      {"dots per inch", 600, 300, {true, 1, 300, 150}, 300, 150, 15875, 7938},
      {"dots per centimetre", 400, 320, {true, 2, 100, 100}, 254, 254, 10583, 8467},
      {"zero density", 96, 48, {true, 1, 0, 0}, 96, 96, 2540, 1270},
      {"aspect ratio only", 96, 48, {true, 0, 1, 1}, 96, 96, 2540, 1270},
      {"no JFIF header", 96, 48, {false, 1, 300, 300}, 96, 96, 2540, 1270},
      {"one pixel", 1, 1, {true, 1, 72, 72}, 72, 72, 26, 26},
  };
  for (const auto& c : cases) {
    const Picture picture = Picture::FromJpeg(MakeJpeg(c.width, c.height, c.jfif, Grey));
    EXPECT_EQ(picture.DpiX(), c.dpiX) << c.what;
    EXPECT_EQ(picture.DpiY(), c.dpiY) << c.what;
    EXPECT_EQ(picture.Width(), c.himetricWidth) << c.what;
    EXPECT_EQ(picture.Height(), c.himetricHeight) << c.what;
    EXPECT_EQ(picture.Bits()->width, c.width) << c.what;
    EXPECT_EQ(picture.Bits()->height, c.height) << c.what;
  }
  const Picture one = Picture::FromJpeg(MakeJpeg(1, 1, {}, [](int, int) { return std::array<BYTE, 3>{200, 40, 10}; }));
  const std::vector<BYTE>& bgr = one.Bits()->bgr;
  // The decoded bytes are in blue, green, red order, so red is at index 2. JPEG is lossy, hence
  // the tolerance.
  EXPECT_NEAR(bgr[2], 200, 6);
  EXPECT_NEAR(bgr[1], 40, 6);
  EXPECT_NEAR(bgr[0], 10, 6);
}

TEST(PictureTest, DamagedJpegsFailWithTheReason) {
  const std::vector<BYTE> good = MakeJpeg(64, 64, {}, [](int x, int y) {
    return std::array<BYTE, 3>{BYTE(x * 4), BYTE(y * 4), 0};
  });
  const struct {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"cut short", std::vector<BYTE>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
      {"header only", std::vector<BYTE>(good.begin(), good.begin() + 20)},
      {"not a JPEG", std::vector<BYTE>(100, 0x42)},
      {"empty", {}},
  };
  for (const auto& c : cases) {
    // Returning normally is a failure, and an exception of another type is not caught here, so it
    // fails the test too.
    try {
      Picture::FromJpeg(c.bytes);
      ADD_FAILURE() << c.what << " decoded";
    } catch (const PictureError& e) {
      EXPECT_NE(std::string(e.what()).find("damaged JPEG ("), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

class PictureRenderTest : public RecorderQueueTest {
 protected:
  // The recorder's page `n` as RGB rows.
  std::vector<BYTE> Page(int n) const {
    std::ifstream in(platform_testing::CurrentRoot() / ("page-" + std::to_string(n) + ".ppm"), std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    // Skips the single whitespace byte after the maximum value. Everything after it is pixel data,
    // which must be read unformatted, since a byte may look like white space.
    in.get();
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// 400 x 320 pixels (the density does not count): 10583 x 8467 HIMETRIC. The top half red, the bottom
// half blue, a gradient in green.
TEST_F(PictureRenderTest, TilesDrawWhatOneWholeRenderDrawsAndSourcesRunBottomUp) {
  // The page is twice the picture's 400 x 320 pixels in each direction, and its files go to the
  // directory that Page reads.
  Configure("page=800x640;hooks=0;pages=" + platform_testing::CurrentRoot().string());
  const Picture picture = Picture::FromJpeg(MakeJpeg(400, 320, {true, 2, 100, 100}, [](int x, int y) {
    return y < 160 ? std::array<BYTE, 3>{220, BYTE(x / 2), 0} : std::array<BYTE, 3>{0, BYTE(x / 2), 220};
  }));
  const LONG w = picture.Width(), h = picture.Height();
  ASSERT_EQ(w, 10583);
  ASSERT_EQ(h, 8467);
  HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof doc, u"Picture", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  // Whole, then in 4 x 4 tiles.
  StartPage(dc);
  // HIMETRIC y runs upwards, so the picture's top edge is y = h and the negative height walks down
  // to 0.
  EXPECT_TRUE(picture.Render(dc, 0, 0, 800, 640, 0, h, w, -h));
  EndPage(dc);
  StartPage(dc);
  // Integer division gives m = 2645 and n = -2116, so four tiles reach 10580 by 8464, 3 units
  // short each way. That is about a ninth of a source pixel, and the tiled page must still equal
  // the whole one byte for byte.
  const LONG m = w / 4, n = -h / 4;
  for (LONG c = 0; c < 4; ++c)
    for (LONG r = 0; r < 4; ++r) EXPECT_TRUE(picture.Render(dc, c * 200, r * 160, 200, 160, c * m, h + r * n, m, n));
  EndPage(dc);
  // The upper half of the picture (y from the top down half the height), then the lower.
  StartPage(dc);
  // The halves go to rows 0 to 159 and 200 to 359, leaving a gap, so each is checked on its own.
  EXPECT_TRUE(picture.Render(dc, 0, 0, 400, 160, 0, h, w, -h / 2));
  EXPECT_TRUE(picture.Render(dc, 0, 200, 400, 160, 0, h / 2, w, -h / 2));
  // Mirrored, empty and outside sources are refused.
  for (const auto& source : {std::array<LONG, 4>{0, 0, w, h}, {0, h, 0, -h}, {0, h, w + 30, -h}, {-30, h, w, -h}}) {
    // Clearing the error first shows that the code comes from this call. The four sources have a
    // positive height, a zero width, and an overrun of 30 units to the right and to the left, just
    // over one pixel of 26.46 units.
    SetLastError(0);
    EXPECT_FALSE(picture.Render(dc, 0, 0, 10, 10, source[0], source[1], source[2], source[3]));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);

  // Pages are numbered from 1 in the order they were started, and are read only after the document
  // has ended.
  const std::vector<BYTE> whole = Page(1), tiled = Page(2), halves = Page(3);
  ASSERT_EQ(whole.size(), 800u * 640 * 3);
  EXPECT_TRUE(whole == tiled);
  // Points at the red byte of a pixel, so [2] is blue. Rows 80 and 280 are the middles of the two
  // halves.
  auto at = [&](LONG x, LONG y) { return &halves[(std::size_t(y) * 800 + std::size_t(x)) * 3]; };
  EXPECT_GT(at(200, 80)[0], 180);  // red above
  EXPECT_LT(at(200, 80)[2], 40);
  EXPECT_GT(at(200, 280)[2], 180);  // blue below
  EXPECT_LT(at(200, 280)[0], 40);
  // Page row 100 shows source row 50, which is above the colour change at row 160.
  EXPECT_GT(whole[(std::size_t(100) * 800 + 400) * 3], 180);  // the whole page: red at the top
}

}  // namespace
