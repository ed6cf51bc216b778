#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "gdiprint/images.h"

namespace gdiprint {

namespace {

// poppler's complaints about a file go to the file's own record, to be shown with what failed.
void Collect(const std::string& message, void* record) {
  auto& complaints = *static_cast<std::string*>(record);
  if (complaints.size() < 4096) complaints += "poppler: " + message + "\n";
}

void Quiet(const std::string&, void*) {}

// " (poppler: ...)" when poppler said anything.
std::string Said(const std::string& complaints) {
  if (complaints.empty()) return {};
  std::string said = complaints.substr(0, complaints.find_last_not_of('\n') + 1);
  for (std::size_t at; (at = said.find('\n')) != std::string::npos;) said.replace(at, 1, "; ");
  return " (" + said + ")";
}

// Eight gray pixels as the bits of one byte, the first the highest (1 white); false when one is
// neither black (0) nor white (255).
bool PackedEight(const unsigned char* gray, BYTE& out) {
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t w = 0;
  std::memcpy(&w, gray, 8);
  // Each byte all ones or all zeros: each of its bits equals the one above it.
  if (((w ^ (w >> 1)) & 0x7F7F7F7F7F7F7F7Full) != 0) return false;
  // The top bit of byte k (pixel k) moved to bit 63 - k, the rest falling below bit 56.
  out = BYTE((((w >> 7) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
  return true;
}

// Rows of a rendering (gray, or BGR triples) as one bit a pixel into `out`, rows `stride` bytes
// apart; false, with `out` part written, at the first pixel neither black nor white.
bool PackedBlackAndWhite(const poppler::image& rendered, BYTE* out, std::size_t stride) {
  const int width = rendered.width();
  const bool gray = rendered.format() == poppler::image::format_gray8;
  for (int y = 0; y < rendered.height(); ++y) {
    const auto* p =
        reinterpret_cast<const unsigned char*>(rendered.const_data()) + std::size_t(rendered.bytes_per_row()) * y;
    BYTE* row = out + stride * std::size_t(y);
    int x = 0;
    for (; gray && x + 8 <= width; x += 8)
      if (!PackedEight(p + x, row[x / 8])) return false;
    const int step = gray ? 1 : 3;
    for (; x < width; ++x) {
      const unsigned char* c = p + std::size_t(x) * step;
      if ((c[0] != 0 && c[0] != 0xFF) || (!gray && (c[1] != c[0] || c[2] != c[0]))) return false;
      if (x % 8 == 0) row[x / 8] = 0;
      row[x / 8] |= BYTE((c[0] & 0x80u) >> (x % 8));
    }
  }
  return true;
}

}  // namespace

PdfFile::PdfFile(const std::filesystem::path& file) : name_(file.string()) {
  poppler::set_debug_error_function(Collect, &complaints_);
  document_.reset(poppler::document::load_from_file(name_));
  const char* fault = !document_                ? ": not a PDF file that can be read"
                      : document_->is_locked()  ? ": the PDF file is protected by a password"
                      : document_->pages() <= 0 ? ": the PDF file has no pages"
                                                : nullptr;
  if (fault == nullptr) return;
  document_.reset();
  poppler::set_debug_error_function(Quiet, nullptr);  // no destructor runs
  throw std::runtime_error(name_ + fault + Said(complaints_));
}

PdfFile::~PdfFile() {
  // poppler's complaints go nowhere once this file's record is gone.
  poppler::set_debug_error_function(Quiet, nullptr);
}

int PdfFile::Pages() const { return document_->pages(); }

PageSize PdfFile::Size(int index, double dpi) const {
  const std::string where = name_ + ", page " + std::to_string(index + 1);
  if (index < 0 || index >= Pages()) throw std::runtime_error(where + ": no such page");
  poppler::set_debug_error_function(Collect, &complaints_);
  std::unique_ptr<poppler::page> page(document_->create_page(index));
  if (!page) throw std::runtime_error(where + ": the page cannot be read" + Said(complaints_));
  const poppler::rectf box = page->page_rect();
  const double width = std::ceil(box.width() * dpi / 72), height = std::ceil(box.height() * dpi / 72);
  if (!(width >= 1 && height >= 1 && width <= kMaxPageSide && height <= kMaxPageSide))
    throw std::runtime_error(where + ": the page is too large at " + std::to_string(int(dpi)) + " dpi");
  return {LONG(width), LONG(height)};
}

std::shared_ptr<const platform::gdi::Image> PdfFile::RenderBand(int index, double dpi, LONG top, LONG rows) const {
  const std::string where = name_ + ", page " + std::to_string(index + 1);
  const PageSize size = Size(index, dpi);
  if (top < 0 || rows <= 0 || top >= size.height || rows > size.height - top ||
      std::uint64_t(size.width) * std::uint64_t(rows) > kMaxPixels)
    throw std::runtime_error(where + ": a band beyond the page or too large");
  std::unique_ptr<poppler::page> page(document_->create_page(index));
  if (!page) throw std::runtime_error(where + ": the page cannot be read" + Said(complaints_));
  // Rendered for print without antialiasing: a printer's dots are each black or white, so gray
  // edges only add halftone noise, and a page of black text stays one bit. Gray first (a third
  // of colour's work), rendered again in colour when the band has more than black and white;
  // after such a band the next is rendered in colour first.
  poppler::page_renderer renderer;
  const auto render = [&](poppler::image::format_enum format) {
    renderer.set_image_format(format);
    const poppler::image rendered = renderer.render_page(page.get(), dpi, dpi, 0, top, size.width, rows);
    if (!rendered.is_valid() || rendered.format() != format || rendered.width() != size.width ||
        rendered.height() != rows)
      throw std::runtime_error(where + ": the page cannot be rendered" + Said(complaints_));
    return rendered;
  };
  auto image = std::make_shared<platform::gdi::Image>();
  image->width = size.width;
  image->height = rows;
  image->format = BMF_1BPP;
  std::size_t stride = platform::gdi::ImageStride(*image);
  image->bgr.resize(stride * std::size_t(rows));
  if (!lastBandInColour_ && PackedBlackAndWhite(render(poppler::image::format_gray8), image->bgr.data(), stride))
    return image;
  const poppler::image rendered = render(poppler::image::format_bgr24);
  lastBandInColour_ = !PackedBlackAndWhite(rendered, image->bgr.data(), stride);
  if (!lastBandInColour_) return image;
  image->format = BMF_24BPP;
  stride = platform::gdi::ImageStride(*image);
  image->bgr.resize(stride * std::size_t(rows));
  const unsigned char* in = reinterpret_cast<const unsigned char*>(rendered.const_data());
  for (int y = 0; y < rows; ++y)
    std::memcpy(image->bgr.data() + stride * std::size_t(y),
                in + std::size_t(rendered.bytes_per_row()) * std::size_t(y), std::size_t(image->width) * 3);
  return image;
}

std::shared_ptr<const platform::gdi::Image> PdfFile::Render(int index, double dpi) const {
  return RenderBand(index, dpi, 0, Size(index, dpi).height);
}

}  // namespace gdiprint
