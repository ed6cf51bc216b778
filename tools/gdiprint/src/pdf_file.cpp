#include <poppler/Error.h>
#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
#include <poppler/goo/GooString.h>
#include <poppler/splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "band_renderer.h"
#include "gdiprint/images.h"

namespace gdiprint {

namespace {

// poppler's complaints about a file go to the file's own record (while one is open), to be shown
// with what failed.
std::string* record = nullptr;

void Collect(ErrorCategory, Goffset at, const char* message) {
  if (record == nullptr || record->size() >= 4096) return;
  *record += "poppler: error";
  if (at >= 0) *record += " (" + std::to_string(at) + ")";
  *record += ": " + std::string(message) + "\n";
}

// " (poppler: ...)" when poppler said anything.
std::string Said(const std::string& complaints) {
  if (complaints.empty()) return {};
  std::string said = complaints.substr(0, complaints.find_last_not_of('\n') + 1);
  for (std::size_t at; (at = said.find('\n')) != std::string::npos;) said.replace(at, 1, "; ");
  return " (" + said + ")";
}

}  // namespace

PdfFile::PdfFile(const std::filesystem::path& file, std::size_t glyphBytes)
    : name_(file.string()), glyphBytes_(glyphBytes) {
  static const GlobalParamsIniter poppler(Collect);
  record = &complaints_;
  // Empty passwords: a file protected by one is refused.
  document_ = std::make_unique<PDFDoc>(std::make_unique<GooString>(name_), GooString(""), GooString(""));
  const char* fault = !document_->isOk() && document_->getErrorCode() == errEncrypted
                          ? ": the PDF file is protected by a password"
                      : !document_->isOk()            ? ": not a PDF file that can be read"
                      : document_->getNumPages() <= 0 ? ": the PDF file has no pages"
                                                      : nullptr;
  if (fault == nullptr) return;
  document_.reset();
  record = nullptr;  // no destructor runs
  throw std::runtime_error(name_ + fault + Said(complaints_));
}

PdfFile::~PdfFile() {
  // poppler's complaints go nowhere once this file's record is gone.
  if (record == &complaints_) record = nullptr;
}

LONG BandRows(const PageSize& page) {
  return LONG(std::clamp<std::uint64_t>(kBandPixels / std::uint64_t(page.width), 1, std::uint64_t(page.height)));
}

int PdfFile::Pages() const { return document_->getNumPages(); }

PageSize PdfFile::Size(int index, double dpi) const {
  const std::string where = name_ + ", page " + std::to_string(index + 1);
  if (index < 0 || index >= Pages()) throw std::runtime_error(where + ": no such page");
  record = &complaints_;
  Page* page = document_->getPage(index + 1);
  if (page == nullptr) throw std::runtime_error(where + ": the page cannot be read" + Said(complaints_));
  // The crop box turned by the page's rotation, as poppler renders it: a quarter turn exchanges
  // the sides.
  const PDFRectangle* box = page->getCropBox();
  double width = std::ceil((box->x2 - box->x1) * dpi / 72), height = std::ceil((box->y2 - box->y1) * dpi / 72);
  if (const int turn = page->getRotate(); turn == 90 || turn == 270) std::swap(width, height);
  if (!(width >= 1 && height >= 1 && width <= kMaxPageSide && height <= kMaxPageSide))
    throw std::runtime_error(where + ": the page is too large at " + std::to_string(int(dpi)) + " dpi");
  return {LONG(width), LONG(height)};
}

BandRenderer& PdfFile::Renderer(bool colour) const {
  std::unique_ptr<BandRenderer>& renderer = colour ? colour_ : gray_;
  if (renderer) return *renderer;
  // No antialiasing nor hinting.
  auto band = std::make_unique<BandRenderer>(colour ? splashModeBGR8 : splashModeMono8, glyphBytes_);
  band->setFontAntialias(false);
  band->setVectorAntialias(false);
  band->setFreeTypeHinting(false, false);
  band->startDoc(document_.get());
  renderer = std::move(band);
  return *renderer;
}

std::shared_ptr<const platform::gdi::Image> PdfFile::RenderBand(int index, double dpi, LONG top, LONG rows) const {
  const std::string where = name_ + ", page " + std::to_string(index + 1);
  const PageSize size = Size(index, dpi);
  if (top < 0 || rows <= 0 || top >= size.height || rows > size.height - top ||
      std::uint64_t(size.width) * std::uint64_t(rows) > kMaxPixels)
    throw std::runtime_error(where + ": a band beyond the page or too large");
  // Rendered for print without antialiasing: a printer's dots are each black or white, so gray
  // edges only add halftone noise, and a page of black text stays one bit. Gray first (a third
  // of colour's work), rendered again in colour when the band has more than black and white;
  // after such a band the next is rendered in colour first. The rows are read from the
  // renderer's own bitmap, kept for the next band of the same size.
  const auto render = [&](bool colour) -> BandRenderer& {
    BandRenderer& renderer = Renderer(colour);
    // The page's crop box, in its own rotation, as printed (not as shown on screen).
    document_->displayPageSlice(&renderer, index + 1, dpi, dpi, 0, false, true, false, 0, top, size.width, rows);
    const SplashBitmap* rendered = renderer.getBitmap();
    if (rendered == nullptr || rendered->getWidth() != size.width || rendered->getHeight() != rows)
      throw std::runtime_error(where + ": the page cannot be rendered" + Said(complaints_));
    return renderer;
  };
  auto image = std::make_shared<platform::gdi::Image>();
  image->width = size.width;
  image->height = rows;
  image->format = BMF_1BPP;
  std::size_t stride = platform::gdi::ImageStride(*image);
  image->bgr.resize(stride * std::size_t(rows));
  if (!lastBandInColour_ && render(false).PackedOnPaper(image->bgr.data(), stride)) return image;
  const SplashBitmap& rendered = render(true).OnPaper();
  lastBandInColour_ = !PackedBlackAndWhite(rendered, image->bgr.data(), stride);
  if (!lastBandInColour_) return image;
  image->format = BMF_24BPP;
  stride = platform::gdi::ImageStride(*image);
  image->bgr.resize(stride * std::size_t(rows));
  for (int y = 0; y < rows; ++y)
    std::memcpy(image->bgr.data() + stride * std::size_t(y),
                rendered.getDataPtr() + std::size_t(rendered.getRowSize()) * std::size_t(y),
                std::size_t(image->width) * 3);
  return image;
}

std::shared_ptr<const platform::gdi::Image> PdfFile::Render(int index, double dpi) const {
  return RenderBand(index, dpi, 0, Size(index, dpi).height);
}

}  // namespace gdiprint
