#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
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

// Only black (0, 0, 0) and white (255, 255, 255) pixels in these rows of BGR triples.
bool OnlyBlackAndWhite(const unsigned char* rows, int width, int height, int stride) {
  for (int y = 0; y < height; ++y) {
    const unsigned char* p = rows + std::size_t(stride) * std::size_t(y);
    for (int x = 0; x < width * 3; x += 3)
      if ((p[x] != 0 && p[x] != 0xFF) || p[x + 1] != p[x] || p[x + 2] != p[x]) return false;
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
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_bgr24);
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  const poppler::image rendered = renderer.render_page(page.get(), dpi, dpi, 0, top, size.width, rows);
  if (!rendered.is_valid() || rendered.format() != poppler::image::format_bgr24 || rendered.width() != size.width ||
      rendered.height() != rows)
    throw std::runtime_error(where + ": the page cannot be rendered" + Said(complaints_));
  auto image = std::make_shared<platform::gdi::Image>();
  image->width = size.width;
  image->height = rows;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(rendered.const_data());
  if (OnlyBlackAndWhite(in, image->width, image->height, rendered.bytes_per_row())) {
    image->format = BMF_1BPP;
    const std::size_t stride = platform::gdi::ImageStride(*image);
    image->bgr.assign(stride * std::size_t(rows), 0);
    for (int y = 0; y < rows; ++y) {
      const unsigned char* p = in + std::size_t(rendered.bytes_per_row()) * std::size_t(y);
      BYTE* out = image->bgr.data() + stride * std::size_t(y);
      for (int x = 0; x < image->width; ++x)
        if (p[3 * x] != 0) out[x / 8] |= BYTE(0x80 >> (x % 8));
    }
    return image;
  }
  const std::size_t stride = platform::gdi::ImageStride(*image);
  image->bgr.resize(stride * std::size_t(rows));
  for (int y = 0; y < rows; ++y)
    std::memcpy(image->bgr.data() + stride * std::size_t(y),
                in + std::size_t(rendered.bytes_per_row()) * std::size_t(y), std::size_t(image->width) * 3);
  return image;
}

std::shared_ptr<const platform::gdi::Image> PdfFile::Render(int index, double dpi) const {
  return RenderBand(index, dpi, 0, Size(index, dpi).height);
}

}  // namespace gdiprint
