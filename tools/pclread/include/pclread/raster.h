#pragma once

// A decoded raster: rows of widthBytes bytes, one bit a pixel, most significant bit leftmost, a
// set bit black.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pclread {

struct Raster {
  std::size_t widthBytes = 0;
  std::vector<std::vector<std::uint8_t>> rows;
};

}  // namespace pclread
