/*
 * Loads a PNG or JPEG file as an image, and reduces a 24-bit image to one bit a pixel. LoadPicture
 * chooses the decoder by the file's first bytes, not its extension, and passes on only the name,
 * so the decoder's side opens the file again. MonoPicture is a separate step that a caller applies
 * to a loaded picture.
 */
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "gdiprint/images.h"
#include "platformgdi/picture.h"

namespace gdiprint {

namespace {

using platform::gdi::Image;

// Rows of 3 bytes a pixel are padded to a multiple of 4: a width of 5 takes 15 bytes, so 16.
std::size_t Stride(LONG width) { return (std::size_t(width) * 3 + 3) / 4 * 4; }

// With each side held to 65536, the product is at most 2^32 and cannot overflow 64 bits.
void CheckSize(std::uint64_t width, std::uint64_t height, const std::string& name) {
  if (width == 0 || height == 0 || width > 0x10000 || height > 0x10000 || width * height > kMaxPixels)
    throw std::runtime_error(name + ": a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is too large");
}

std::shared_ptr<const Image> LoadPng(const std::string& name) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, name.c_str()))
    throw std::runtime_error(name + ": not a PNG file (" + png.message + ")");
  try {
    CheckSize(png.width, png.height, name);
  } catch (...) {
    // libpng still holds its read state here; on the normal path png_image_finish_read releases
    // it.
    png_image_free(&png);
    throw;
  }
  // Set after the header is read, since that fills in the file's own format; libpng converts the
  // pixels to this one.
  png.format = PNG_FORMAT_BGR;
  auto image = std::make_shared<Image>();
  image->width = LONG(png.width);
  image->height = LONG(png.height);
  image->bgr.resize(Stride(image->width) * std::size_t(image->height));
  if (!png_image_finish_read(&png, nullptr, image->bgr.data(), png_int_32(Stride(image->width)), nullptr))
    throw std::runtime_error(name + ": a damaged PNG file (" + png.message + ")");
  return image;
}

std::shared_ptr<const Image> LoadJpeg(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw std::runtime_error(name + ": cannot be opened");
  const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(file), {}};
  try {
    return platform::gdi::Picture::FromJpeg(bytes).Bits();
  } catch (const platform::gdi::PictureError& e) {
    throw std::runtime_error(name + ": " + e.what());
  }
}

}  // namespace

std::shared_ptr<const Image> MonoPicture(const Image& picture) {
  auto mono = std::make_shared<Image>();
  mono->width = picture.width;
  mono->height = picture.height;
  mono->format = BMF_1BPP;
  const std::size_t stride = platform::gdi::ImageStride(*mono);
  // The loop below only sets the bits of bright pixels, so black pixels and the padding rely on
  // these zeros.
  mono->bgr.assign(stride * std::size_t(mono->height), 0);
  for (LONG y = 0; y < picture.height; ++y) {
    // Rows are stepped through as 3 bytes a pixel, so the picture must be a 24-bit one.
    const BYTE* in = picture.bgr.data() + std::size_t(y) * Stride(picture.width);
    BYTE* out = mono->bgr.data() + std::size_t(y) * stride;
    for (LONG x = 0; x < picture.width; ++x) {
      const BYTE* p = in + std::size_t(x) * 3;
      // The bytes are blue, green, red: full green gives 1530 / 10 = 153, white, and full red 765
      // / 10 = 76, black. The leftmost pixel is the highest bit, so x = 10 sets 0x20 in the second
      // byte.
      if ((p[0] + 6 * p[1] + 3 * p[2]) / 10 >= 128) out[x / 8] |= BYTE(0x80 >> (x % 8));
    }
  }
  return mono;
}

std::shared_ptr<const Image> LoadPicture(const std::filesystem::path& file) {
  const std::string name = file.string();
  unsigned char magic[4] = {};
  {
    // The block closes this handle before a loader opens the file again.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "rb"), std::fclose);
    if (!f) throw std::runtime_error(name + ": cannot be opened");
    if (std::fread(magic, 1, sizeof magic, f.get()) != sizeof magic)
      throw std::runtime_error(name + ": not a PNG or JPEG file");
  }
  if (magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G') return LoadPng(name);
  if (magic[0] == 0xFF && magic[1] == 0xD8) return LoadJpeg(name);
  throw std::runtime_error(name + ": not a PNG or JPEG file");
}

}  // namespace gdiprint
