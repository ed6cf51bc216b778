// Picture files read through FreeImage into the one-bit picture of a picture object.
#include <QImage>
#include <cstring>

#include "bounded_picture.h"
#include "leafwright/draw_obj.h"

namespace leafwright {

FreeImageBitmap LoadBoundedPicture(const std::filesystem::path& path, FREE_IMAGE_FORMAT format) {
  const std::string name = path.string();
  // Only formats whose header can be read alone: the size is checked before any pixel is held.
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format) || !FreeImage_FIFSupportsNoPixels(format))
    return nullptr;
  const FreeImageBitmap header(FreeImage_Load(format, name.c_str(), FIF_LOAD_NOPIXELS));
  if (!header) return nullptr;
  const std::uint32_t width = FreeImage_GetWidth(header.get()), height = FreeImage_GetHeight(header.get());
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      std::uint64_t{width} * height > kMaxPicturePixels)
    return nullptr;
  FreeImageBitmap full(FreeImage_Load(format, name.c_str(), 0));
  if (!full || FreeImage_GetWidth(full.get()) != width || FreeImage_GetHeight(full.get()) != height) return nullptr;
  return full;
}

QImage ToImage(FIBITMAP* bitmap) {
  const std::uint32_t width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
  const FreeImageBitmap pixels(FreeImage_ConvertTo32Bits(bitmap));
  if (!pixels) return {};
  QImage picture(int(width), int(height), QImage::Format_RGB32);
  if (picture.isNull()) return {};
  // FreeImage keeps rows bottom-up, each pixel as blue, green, red, alpha bytes, as Qt's RGB32.
  for (std::uint32_t y = 0; y < height; ++y)
    std::memcpy(picture.scanLine(int(y)), FreeImage_GetScanLine(pixels.get(), int(height - 1 - y)),
                std::size_t{width} * 4);
  return picture;
}

bool CDrawImage::PreparePicture(const std::filesystem::path& path) {
  const FreeImageBitmap full = LoadBoundedPicture(path, FreeImage_GetFileType(path.string().c_str(), 0));
  if (!full) return false;
  const QImage picture = ToImage(full.get());
  if (picture.isNull()) return false;
  SetPicture(picture);
  return !Picture().isNull();
}

}  // namespace leafwright
