// jpeglib.h needs size_t and FILE declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/error.h"
#include "platformgdi/picture.h"

namespace platform::gdi {

namespace {

std::size_t Stride(LONG width) { return (std::size_t(width) * 3 + 3) / 4 * 4; }

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFailed(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->manager.format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings (a stream cut short, corrupt data the decoder would paper over) fail the picture too.
void JpegMessage(j_common_ptr info, int level) {
  if (level < 0) JpegFailed(info);
}

struct Decoded {
  LONG width = 0, height = 0;
  UINT8 densityUnit = 0;
  UINT16 densityX = 0, densityY = 0;
  bool tooLarge = false;
};

// Decodes into `image`; false with the decoder's message in `errors`. No C++ object with a
// destructor lives between setjmp and a longjmp.
bool Decode(std::span<const BYTE> jpeg, Image& image, Decoded& decoded, JpegErrors& errors) {
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFailed;
  errors.manager.emit_message = JpegMessage;
  errors.manager.output_message = [](j_common_ptr) {};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const std::uint64_t w = info.output_width, h = info.output_height;
  if (w == 0 || h == 0 || w > 0x10000 || h > 0x10000 || w * h > kPictureMaxPixels) {
    decoded.tooLarge = true;
    jpeg_destroy_decompress(&info);
    return false;
  }
  decoded.width = LONG(w), decoded.height = LONG(h);
  if (info.saw_JFIF_marker)
    decoded.densityUnit = info.density_unit, decoded.densityX = info.X_density, decoded.densityY = info.Y_density;
  image.width = decoded.width;
  image.height = decoded.height;
  image.bgr.resize(Stride(image.width) * std::size_t(image.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.bgr.data() + Stride(image.width) * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Dots per inch of a JFIF density: unit 1 is dots per inch, 2 dots per centimetre; unit 0 (an
// aspect ratio only) or a zero density is no density.
double Dpi(UINT8 unit, UINT16 density) {
  if (density == 0) return kPictureDefaultDpi;
  if (unit == 1) return density;
  if (unit == 2) return density * 2.54;
  return kPictureDefaultDpi;
}

// At least one unit: a tiny picture at a high density keeps a size to map its pixels by.
LONG Himetric(LONG pixels, double dpi) { return std::max(LONG(1), LONG(std::lround(pixels * 2540.0 / dpi))); }

// A HIMETRIC offset along an axis of `himetric` as the nearest pixel of `pixels`.
LONG PixelOf(double offset, LONG himetric, LONG pixels) { return LONG(std::lround(offset * pixels / himetric)); }

}  // namespace

Picture Picture::FromJpeg(std::span<const BYTE> jpeg) {
  auto image = std::make_shared<Image>();
  Decoded decoded;
  JpegErrors errors{};
  if (!Decode(jpeg, *image, decoded, errors)) {
    if (decoded.tooLarge) throw PictureError("the picture is too large to load");
    throw PictureError(std::string("a damaged JPEG (") + errors.message + ")");
  }
  Picture picture;
  picture.image_ = std::move(image);
  picture.dpiX_ = Dpi(decoded.densityUnit, decoded.densityX);
  picture.dpiY_ = Dpi(decoded.densityUnit, decoded.densityY);
  picture.width_ = Himetric(decoded.width, kPictureDefaultDpi);
  picture.height_ = Himetric(decoded.height, kPictureDefaultDpi);
  return picture;
}

BOOL Picture::Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc) const {
  const Image& image = *image_;
  // Source corners in pixels from the top-left; y turns from bottom-up to top-down.
  const LONG left = PixelOf(xSrc, width_, image.width);
  const LONG right = PixelOf(double(xSrc) + cxSrc, width_, image.width);
  const LONG top = PixelOf(double(height_) - ySrc, height_, image.height);
  const LONG bottom = PixelOf(double(height_) - ySrc - cySrc, height_, image.height);
  if (cxSrc <= 0 || cySrc >= 0 || left < 0 || top < 0 || right > image.width || bottom > image.height ||
      left >= right || top >= bottom) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return StretchDIBits(dc, x, y, cx, cy, left, top, right - left, bottom - top, image.bgr.data(), &info, DIB_RGB_COLORS,
                       SRCCOPY) != 0;
}

}  // namespace platform::gdi
