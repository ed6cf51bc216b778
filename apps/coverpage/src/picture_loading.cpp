// Picture files read through FreeImage into the one-bit picture of a picture object.
#include <QImage>
#include <algorithm>
#include <cstring>

#include "bounded_picture.h"
#include "leafwright/draw_obj.h"
#include "platformgdi_qt/halftone.h"

namespace leafwright {

FreeImageBitmap LoadBoundedPicture(const std::filesystem::path& path, FREE_IMAGE_FORMAT format) {
  const std::string name = path.string();
  // Only formats whose header can be read alone: the size is checked before any pixel is held.
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format) || !FreeImage_FIFSupportsNoPixels(format))
    return nullptr;
  const FreeImageBitmap header(FreeImage_Load(format, name.c_str(), FIF_LOAD_NOPIXELS));
  if (!header) return nullptr;
  const std::uint32_t width = FreeImage_GetWidth(header.get()), height = FreeImage_GetHeight(header.get());
  const std::uint64_t rowBytes = (std::uint64_t{width} * FreeImage_GetBPP(header.get()) + 31) / 32 * 4;
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      std::uint64_t{width} * height > kMaxPicturePixels || rowBytes * height > kMaxPictureDecodedBytes)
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

namespace {

// Rows `top` to `top + rows` (counted from the picture's top) as a top-down RGB32 image, the same
// pixels as ToImage gives: converted row by row for the usual layouts, through a copy of the band
// for the others.
QImage BandOf(FIBITMAP* bitmap, std::uint32_t top, std::uint32_t rows) {
  const std::uint32_t width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
  const unsigned bpp = FreeImage_GetBPP(bitmap);
  RGBQUAD* palette = FreeImage_GetPalette(bitmap);
  const bool direct = FreeImage_GetImageType(bitmap) == FIT_BITMAP &&
                      (bpp == 24 || bpp == 32 || ((bpp == 1 || bpp == 4 || bpp == 8) && palette != nullptr));
  if (!direct) {
    const FreeImageBitmap band(FreeImage_Copy(bitmap, 0, int(top), int(width), int(top + rows)));
    return band ? ToImage(band.get()) : QImage();
  }
  QImage image(int(width), int(rows), QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (std::uint32_t y = 0; y < rows; ++y) {
    BYTE* source = FreeImage_GetScanLine(bitmap, int(height - 1 - (top + y)));
    BYTE* target = image.scanLine(int(y));
    switch (bpp) {
      case 32:
        std::memcpy(target, source, std::size_t{width} * 4);
        break;
      case 24:
        FreeImage_ConvertLine24To32(target, source, int(width));
        break;
      case 8:
        FreeImage_ConvertLine8To32(target, source, int(width), palette);
        break;
      case 4:
        FreeImage_ConvertLine4To32(target, source, int(width), palette);
        break;
      default:
        FreeImage_ConvertLine1To32(target, source, int(width), palette);
        break;
    }
  }
  return image;
}

}  // namespace

QImage HalftoneBitmapToMono(FIBITMAP* bitmap) {
  // Bands of a multiple of the dither's 8 rows tile the page's dither without a seam.
  constexpr std::uint32_t kBandRows = 64;
  const std::uint32_t width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
  QImage mono(int(width), int(height), QImage::Format_Mono);
  if (mono.isNull()) return {};
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (std::uint32_t top = 0; top < height; top += kBandRows) {
    const std::uint32_t rows = std::min(kBandRows, height - top);
    const QImage part = platform::gdi::qt::HalftoneToMono(BandOf(bitmap, top, rows));
    if (part.isNull() || part.height() != int(rows)) return {};
    for (std::uint32_t y = 0; y < rows; ++y)
      std::memcpy(mono.scanLine(int(top + y)), part.constScanLine(int(y)), std::size_t(mono.bytesPerLine()));
  }
  return mono;
}

bool CDrawImage::PreparePicture(const std::filesystem::path& path) {
  const FreeImageBitmap full = LoadBoundedPicture(path, FreeImage_GetFileType(path.string().c_str(), 0));
  if (!full) return false;
  *picture_ = HalftoneBitmapToMono(full.get());
  return !Picture().isNull();
}

}  // namespace leafwright
