#pragma once

// What the source makes of a black-and-white page, written from the page maker's picture rather
// than from the source: its rows and its bitmap file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "devicesim/page_image.h"
#include "tiff_builder.h"

namespace tavds {

// The picture's rows as the source keeps them: 1 = white, rows padded to 32 bits with white.
inline std::string SourceRows(const devicesim::PageImage& page) {
  const std::size_t stride = (page.width + 31) / 32 * 4;
  std::string rows(stride * page.height, '\xFF');
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::size_t i = 0; i < page.Stride(); ++i) {
      const std::uint8_t tail = (i == page.Stride() - 1 && page.width % 8) ? 0xFF >> (page.width % 8) : 0;
      rows[y * stride + i] = static_cast<char>(page.rows[y * page.Stride() + i] | tail);
    }
  return rows;
}

// A 1-bit bitmap file as the source writes it: file header, info header, black and white
// palette, rows top first.
inline std::string ExpectedBmp(std::uint32_t width, std::uint32_t height, std::uint32_t dpi, const std::string& rows) {
  std::string bmp = "BM";
  page_testing::Put32(bmp, static_cast<std::uint32_t>(62 + rows.size()));
  page_testing::Put32(bmp, 0);
  page_testing::Put32(bmp, 62);
  page_testing::Put32(bmp, 40);
  page_testing::Put32(bmp, width);
  page_testing::Put32(bmp, height);
  page_testing::Put16(bmp, 1);
  page_testing::Put16(bmp, 1);
  page_testing::Put32(bmp, 0);
  page_testing::Put32(bmp, static_cast<std::uint32_t>(rows.size()));
  page_testing::Put32(bmp, dpi * 10000 / 254);
  page_testing::Put32(bmp, dpi * 10000 / 254);
  page_testing::Put32(bmp, 2);
  page_testing::Put32(bmp, 0);
  bmp += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  return bmp + rows;
}

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ostringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  return bytes.str();
}

// The same rows in the opposite order (a bottom-up bitmap's).
inline std::string FlipRows(const std::string& rows, std::size_t stride) {
  std::string flipped;
  for (std::size_t row = rows.size() / stride; row-- > 0;) flipped += rows.substr(row * stride, stride);
  return flipped;
}

}  // namespace tavds
