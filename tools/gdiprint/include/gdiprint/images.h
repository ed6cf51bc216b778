#pragma once

// Pictures a page script draws: PNG and JPEG files as 24 bpp top-down rows, and PDF pages rendered
// to the same form (or 1 bpp where only black and white). Readers refuse what they cannot read with
// a std::runtime_error saying why, and refuse pictures above kMaxPixels before allocating them; a
// PDF page larger than that is rendered a band of rows at a time.
#include <filesystem>
#include <memory>
#include <string>

#include "platformgdi/printer_dc.h"

class PDFDoc;

namespace gdiprint {

class BandRenderer;

inline constexpr std::uint64_t kMaxPixels = 64ull << 20;

std::shared_ptr<const platform::gdi::Image> LoadPicture(const std::filesystem::path& file);
// A one-bit black-and-white copy of a picture: pixels at least half bright are white.
std::shared_ptr<const platform::gdi::Image> MonoPicture(const platform::gdi::Image& picture);

// A page's size in pixels at a resolution.
struct PageSize {
  LONG width = 0, height = 0;
};

// The largest side of a PDF page in pixels, and the pixels of one band of a page rendered in bands.
inline constexpr LONG kMaxPageSide = 0x10000;
inline constexpr std::uint64_t kBandPixels = 8ull << 20;
// The rows of a band of a page rendered in bands: kBandPixels at most, one row at least.
LONG BandRows(const PageSize& page);
// The bytes of glyph bitmaps a PDF file's renderer keeps for the next occurrence of a glyph.
inline constexpr std::size_t kGlyphCacheBytes = 4ull << 20;

class PdfFile {
 public:
  // Throws std::runtime_error naming the file (with what poppler said) when it is not a PDF
  // poppler can open. Glyphs drawn are kept for the next occurrence within `glyphBytes`.
  explicit PdfFile(const std::filesystem::path& file, std::size_t glyphBytes = kGlyphCacheBytes);
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;
  int Pages() const;
  // Page `index` (from 0) at `dpi` in pixels; throws std::runtime_error naming the page (from 1)
  // when it cannot be read or a side is above kMaxPageSide.
  PageSize Size(int index, double dpi) const;
  // Rows [top, top + rows) of page `index` at `dpi`, rendered for print (without antialiasing) at
  // the depth they need: 1 bpp (0 black, 1 white) when they are only black and white, else 24
  // bpp. At most kMaxPixels; throws std::runtime_error naming the page, with what poppler said.
  std::shared_ptr<const platform::gdi::Image> RenderBand(int index, double dpi, LONG top, LONG rows) const;
  // The whole page as one band.
  std::shared_ptr<const platform::gdi::Image> Render(int index, double dpi) const;
  // What poppler complained of so far (a damaged file it read all the same), one line each.
  const std::string& Complaints() const { return complaints_; }

 private:
  // Splash renderers kept across bands and pages, gray and colour, so that a font and its glyphs
  // are loaded once for the file.
  BandRenderer& Renderer(bool colour) const;

  // Declared before the renderers, so that they go before the document they render.
  std::unique_ptr<PDFDoc> document_;
  std::string name_;
  std::size_t glyphBytes_;
  mutable std::string complaints_;
  mutable std::unique_ptr<BandRenderer> gray_, colour_;
  mutable bool lastBandInColour_ = false;  // the last band rendered had more than black and white
};

}  // namespace gdiprint
