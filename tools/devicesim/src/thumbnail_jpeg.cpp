/*
 * Fills a picture with one RGB colour, three bytes for each pixel, and has the page maker encode
 * it as a JPEG.
 */
#include "thumbnail_jpeg.h"

#include "devicesim/page_maker.h"

namespace devicesim {

std::string ThumbnailJpeg(int width, int height) {
  Picture picture;
  picture.width = static_cast<std::uint32_t>(width);
  picture.height = static_cast<std::uint32_t>(height);
  for (std::uint32_t pixel = 0; pixel < picture.width * picture.height; ++pixel)
    picture.rgb.insert(picture.rgb.end(), {0x30, 0x80, 0xc0});
  return MakeJpegPage(picture, 96, 75);
}

}  // namespace devicesim
