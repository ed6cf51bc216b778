// Picture files read through FreeImage into the one-bit picture of a picture object.
#include <FreeImage.h>

#include <QImage>
#include <cstring>
#include <memory>

#include "leafwright/draw_obj.h"

namespace leafwright {

namespace {

struct Unload {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, Unload>;

}  // namespace

bool CDrawImage::PreparePicture(const std::filesystem::path& path) {
  const std::string name = path.string();
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.c_str(), 0);
  // Only formats whose header can be read alone: the size is checked before any pixel is held.
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format) || !FreeImage_FIFSupportsNoPixels(format))
    return false;
  const Bitmap header(FreeImage_Load(format, name.c_str(), FIF_LOAD_NOPIXELS));
  if (!header) return false;
  const std::uint32_t width = FreeImage_GetWidth(header.get()), height = FreeImage_GetHeight(header.get());
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      std::uint64_t{width} * height > kMaxPicturePixels)
    return false;
  const Bitmap full(FreeImage_Load(format, name.c_str(), 0));
  if (!full || FreeImage_GetWidth(full.get()) != width || FreeImage_GetHeight(full.get()) != height) return false;
  const Bitmap pixels(FreeImage_ConvertTo32Bits(full.get()));
  if (!pixels) return false;
  QImage picture(int(width), int(height), QImage::Format_RGB32);
  if (picture.isNull()) return false;
  // FreeImage keeps rows bottom-up, each pixel as blue, green, red, alpha bytes, as Qt's RGB32.
  for (std::uint32_t y = 0; y < height; ++y)
    std::memcpy(picture.scanLine(int(y)), FreeImage_GetScanLine(pixels.get(), int(height - 1 - y)),
                std::size_t{width} * 4);
  SetPicture(picture);
  return !Picture().isNull();
}

}  // namespace leafwright
