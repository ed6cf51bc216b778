// Pictures made one bit a pixel by the engine's halftone.
#include "platformgdi_qt/halftone.h"

#include <gtest/gtest.h>

namespace {

// Counts colour indexes within the picture's width, so the padding bits at the end of a row are
// left out.
int WhitePixels(const QImage& mono) {
  int white = 0;
  for (int y = 0; y < mono.height(); ++y)
    for (int x = 0; x < mono.width(); ++x) white += mono.pixelIndex(x, y) == 1;
  return white;
}

TEST(HalftoneToMono, KeepsTheSizeWithWhiteAsColourOne) {
  const struct {
    QRgb colour;
    int width, height;
    int white;
  } cases[] = {
      {qRgb(255, 255, 255), 100, 50, 5000},
      {qRgb(0, 0, 0), 100, 50, 0},
      {qRgb(128, 128, 128), 8, 8, 32},  // mid grey: half the dots of an 8 x 8 dither cell
      {qRgb(255, 255, 255), 1, 1, 1},
  };
  for (const auto& c : cases) {
    QImage picture(c.width, c.height, QImage::Format_RGB888);
    picture.fill(c.colour);
    const QImage mono = platform::gdi::qt::HalftoneToMono(picture);
    // Has to stop the case on a mismatch: a null image has no colour table or pixels for the
    // checks below.
    ASSERT_EQ(mono.format(), QImage::Format_Mono);
    EXPECT_EQ(mono.size(), picture.size());
    EXPECT_EQ(mono.color(0), qRgb(0, 0, 0));
    EXPECT_EQ(mono.color(1), qRgb(255, 255, 255));
    EXPECT_EQ(WhitePixels(mono), c.white) << std::hex << c.colour;
  }
}

TEST(HalftoneToMono, ANullPictureGivesANullImage) { EXPECT_TRUE(platform::gdi::qt::HalftoneToMono(QImage()).isNull()); }

}  // namespace
