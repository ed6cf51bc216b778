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

// poppler's complaints about a damaged file go nowhere; our own error says what failed.
void Quiet(const std::string&, void*) {}

}  // namespace

PdfFile::PdfFile(const std::filesystem::path& file) : name_(file.string()) {
  poppler::set_debug_error_function(Quiet, nullptr);
  document_.reset(poppler::document::load_from_file(name_));
  if (!document_) throw std::runtime_error(name_ + ": not a PDF file that can be read");
  if (document_->is_locked()) throw std::runtime_error(name_ + ": the PDF file is protected by a password");
  if (document_->pages() <= 0) throw std::runtime_error(name_ + ": the PDF file has no pages");
}

PdfFile::~PdfFile() = default;

int PdfFile::Pages() const { return document_->pages(); }

std::shared_ptr<const platform::gdi::Image> PdfFile::Render(int index, double dpi) const {
  const std::string where = name_ + ", page " + std::to_string(index + 1);
  if (index < 0 || index >= Pages()) throw std::runtime_error(where + ": no such page");
  std::unique_ptr<poppler::page> page(document_->create_page(index));
  if (!page) throw std::runtime_error(where + ": the page cannot be read");
  const poppler::rectf box = page->page_rect();
  const double width = std::ceil(box.width() * dpi / 72), height = std::ceil(box.height() * dpi / 72);
  if (!(width >= 1 && height >= 1 && width <= 0x10000 && height <= 0x10000 && width * height <= double(kMaxPixels)))
    throw std::runtime_error(where + ": the page is too large at " + std::to_string(int(dpi)) + " dpi");
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_bgr24);
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  const poppler::image rendered = renderer.render_page(page.get(), dpi, dpi);
  if (!rendered.is_valid() || rendered.format() != poppler::image::format_bgr24)
    throw std::runtime_error(where + ": the page cannot be rendered");
  auto image = std::make_shared<platform::gdi::Image>();
  image->width = rendered.width();
  image->height = rendered.height();
  const std::size_t stride = (std::size_t(image->width) * 3 + 3) / 4 * 4;
  image->bgr.resize(stride * std::size_t(image->height));
  for (int y = 0; y < image->height; ++y)
    std::memcpy(image->bgr.data() + stride * std::size_t(y), rendered.const_data() + rendered.bytes_per_row() * y,
                std::size_t(image->width) * 3);
  return image;
}

}  // namespace gdiprint
