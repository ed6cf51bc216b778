#pragma once

// Pictures a page script draws: PNG and JPEG files as 24 bpp top-down rows, and PDF pages rendered
// to the same form. Readers refuse what they cannot read with a std::runtime_error saying why, and
// refuse pictures above kMaxPixels before allocating them.
#include <filesystem>
#include <memory>
#include <string>

#include "platformgdi/printer_dc.h"

namespace poppler {
class document;
}

namespace gdiprint {

inline constexpr std::uint64_t kMaxPixels = 64ull << 20;

std::shared_ptr<const platform::gdi::Image> LoadPicture(const std::filesystem::path& file);
// A one-bit black-and-white copy of a picture: pixels at least half bright are white.
std::shared_ptr<const platform::gdi::Image> MonoPicture(const platform::gdi::Image& picture);

class PdfFile {
 public:
  // Throws std::runtime_error naming the file when it is not a PDF poppler can open.
  explicit PdfFile(const std::filesystem::path& file);
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;
  int Pages() const;
  // Page `index` (from 0) at `dpi`; throws std::runtime_error naming the page (from 1).
  std::shared_ptr<const platform::gdi::Image> Render(int index, double dpi) const;

 private:
  std::unique_ptr<poppler::document> document_;
  std::string name_;
};

}  // namespace gdiprint
