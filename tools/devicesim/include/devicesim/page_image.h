#pragma once

// Page pictures of host-rendered jobs: T.6 (MMR) data and TIFF files decoded with libtiff into
// 1-bit rows, and written as PNG files for a person to look at.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace devicesim {

// A decoded page: rows of (width + 7) / 8 bytes, most significant bit leftmost, 1 = white.
struct PageImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rows;

  std::size_t Stride() const { return (static_cast<std::size_t>(width) + 7) / 8; }
  bool White(std::uint32_t x, std::uint32_t y) const { return (rows[y * Stride() + x / 8] >> (7 - x % 8)) & 1; }
};

// A page or a block that cannot be decoded within the limits.
class PageDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PageLimits {
  std::size_t maxPageBytes = 64u << 20;  // decoded bytes of one page
  std::size_t maxPages = 1000;           // pages of one TIFF file
};

// Decodes one page of bare T.6 data of the given size. The data must be exactly that page: its
// rows, the end-of-block code and the zero bits up to the next byte, nothing more (checked by
// coding the decoded page again, which T.6 makes unique).
PageImage DecodeMmrPage(std::string_view data, std::uint32_t width, std::uint32_t height,
                        const PageLimits& limits = {});

// The page coded as bare T.6 data (libtiff's coder): rows, end-of-block code, zero fill bits.
std::string EncodeMmrPage(const PageImage& page);

// Decodes every page of a TIFF file of 1-bit pages (any compression libtiff reads).
std::vector<PageImage> DecodeTiffPages(std::string_view data, const PageLimits& limits = {});

// Writes the page as a 1-bit grayscale PNG. Throws std::runtime_error when it cannot.
void WritePng(const PageImage& page, const std::filesystem::path& file);

}  // namespace devicesim
