#pragma once

// A picture object for applications: a JPEG held in memory, decoded once to 24 bpp rows, with its
// size in HIMETRIC (hundredths of a millimetre) at the screen's 96 dpi, as a picture loaded from a
// stream gives it whatever its JFIF density, and rendered into a device context through
// StretchDIBits. The JFIF density is reported apart (DpiX, DpiY); a density of zero, an
// aspect-ratio-only density or no JFIF header count as 96 dpi. Rendering takes a source rectangle
// in HIMETRIC whose y runs bottom-up: (x, y) is a corner measured from the picture's bottom-left,
// and a negative cy runs down the picture (y = height, cy = -height is the whole picture upright).
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

#include "platformgdi/printer_gdi.h"

namespace platform::gdi {

inline constexpr std::uint64_t kPictureMaxPixels = 64ull << 20;
inline constexpr LONG kPictureDefaultDpi = 96;

// A JPEG that cannot be decoded (damaged, cut short, too large), with the decoder's reason.
class PLATFORMGDI_API PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PLATFORMGDI_API Picture {
 public:
  // Decodes `jpeg`; throws PictureError. A stream cut short is an error, not a grey remainder.
  static Picture FromJpeg(std::span<const BYTE> jpeg);

  const std::shared_ptr<const Image>& Bits() const { return image_; }
  // The density in dots per inch on each axis.
  double DpiX() const { return dpiX_; }
  double DpiY() const { return dpiY_; }
  // The size in HIMETRIC: pixels * 2540 / 96, rounded.
  LONG Width() const { return width_; }
  LONG Height() const { return height_; }

  // Draws the source rectangle (HIMETRIC, bottom-up; see above) to (x, y, cx, cy) in the DC's
  // logical units. A source outside the picture, empty or mirrored fails: FALSE with
  // ERROR_INVALID_PARAMETER; a failing StretchDIBits answers FALSE with its error.
  BOOL Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc) const;

 private:
  std::shared_ptr<const Image> image_;
  double dpiX_ = kPictureDefaultDpi, dpiY_ = kPictureDefaultDpi;
  LONG width_ = 0, height_ = 0;
};

}  // namespace platform::gdi
