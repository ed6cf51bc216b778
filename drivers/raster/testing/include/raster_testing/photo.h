#pragma once

// A photo-like picture for the driver's print tests and benchmarks: smooth colour gradients and
// waves, a dark disc on the left and a light square on the upper right.
#include <cmath>
#include <cstddef>
#include <memory>

#include "platformgdi/printer_dc.h"

namespace raster_testing {

// The pixel (0x00RRGGBB) at (x, y) of a width x height picture.
inline ULONG PhotoPixel(LONG x, LONG y, LONG width, LONG height) {
  const double dx = x - width * 0.3, dy = y - height * 0.5;
  if (dx * dx + dy * dy < (height * 0.25) * (height * 0.25)) return 0x202020;
  if (x > width * 0.6 && x < width * 0.9 && y > height * 0.2 && y < height * 0.5) return 0xE6E6E6;
  const ULONG r = ULONG(128 + 127 * std::sin(x * 0.02 + y * 0.013)), g = ULONG(255 * x / width),
              b = ULONG(255 * y / height);
  return r << 16 | g << 8 | b;
}

// The picture as an application hands it to the host: 24 bpp rows, blue first, top-down.
inline std::shared_ptr<const platform::gdi::Image> PhotoImage(LONG width, LONG height) {
  auto image = std::make_shared<platform::gdi::Image>();
  image->width = width;
  image->height = height;
  const LONG stride = (width * 3 + 3) / 4 * 4;
  image->bgr.assign(std::size_t(stride) * height, 0);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      const ULONG c = PhotoPixel(x, y, width, height);
      BYTE* p = &image->bgr[std::size_t(y) * stride + std::size_t(x) * 3];
      p[0] = BYTE(c), p[1] = BYTE(c >> 8), p[2] = BYTE(c >> 16);
    }
  return image;
}

}  // namespace raster_testing
