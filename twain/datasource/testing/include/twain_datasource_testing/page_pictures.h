#pragma once

// Pictures for the page tests and the benchmark: text-like black-and-white content (lines of
// glyph strokes, rules across the page, a checkered patch, a diagonal) and a colour picture of
// smooth gradients, both the same for every run.
#include <cstdint>

#include "devicesim/page_maker.h"

namespace page_testing {

inline devicesim::Picture TextLikePicture(std::uint32_t width, std::uint32_t height) {
  devicesim::Picture picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3, 0xFF)};
  auto black = [&](std::uint32_t x, std::uint32_t y) {
    if (x < width && y < height) std::fill_n(picture.rgb.data() + (std::size_t{y} * width + x) * 3, 3, 0);
  };
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  const std::uint32_t line = std::max<std::uint32_t>(8, height / 40);
  for (std::uint32_t top = 2; top + line < height; top += line) {
    if (next() % 7 == 0) {  // a rule across the page
      for (std::uint32_t x = 0; x < width; ++x) black(x, top + 1);
      continue;
    }
    for (std::uint32_t x = 1 + next() % 5; x < width;) {
      const std::uint32_t stroke = 1 + next() % std::max<std::uint32_t>(1, line / 3);
      const std::uint32_t rise = 1 + next() % (line - 2);
      for (std::uint32_t y = top + line - 1 - rise; y < top + line - 1; ++y)
        for (std::uint32_t dx = 0; dx < stroke; ++dx) black(x + dx, y);
      x += stroke + 1 + next() % (next() % 9 == 0 ? 60 : 4);
    }
  }
  for (std::uint32_t y = 0; y < std::min<std::uint32_t>(height, 24); ++y)
    for (std::uint32_t x = 0; x < std::min<std::uint32_t>(width, 24); ++x)
      if ((x + y) % 2) black(x, y);
  for (std::uint32_t i = 0; i < std::min(width, height); ++i) black(i, i);
  black(width - 1, height - 1);
  return picture;
}

inline devicesim::Picture ColourPicture(std::uint32_t width, std::uint32_t height) {
  devicesim::Picture picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = picture.rgb.data() + (std::size_t{y} * width + x) * 3;
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = static_cast<std::uint8_t>((x + y) * 255 / (width + height));
    }
  return picture;
}

}  // namespace page_testing
