#include <poppler/Error.h>
#include <poppler/GfxFont.h>
#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
#include <poppler/SplashOutputDev.h>
#include <poppler/goo/GooString.h>
#include <poppler/splash/Splash.h>
#include <poppler/splash/SplashBitmap.h>
#include <poppler/splash/SplashClip.h>
#include <poppler/splash/SplashFont.h>
#include <poppler/splash/SplashMath.h>
#include <poppler/splash/SplashPattern.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "gdiprint/images.h"
#include "glyph_cache.h"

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

// Whether each of eight bytes is all ones or all zeros: each of its bits equals the one above it.
bool AllOrNothing(std::uint64_t w) { return ((w ^ (w >> 1)) & 0x7F7F7F7F7F7F7F7Full) == 0; }

// Whether eight gray pixels of these alphas are as on white paper: painted opaque, or not painted
// and white.
bool GrayLaid(std::uint64_t alpha, std::uint64_t gray) {
  return alpha == ~0ull || (AllOrNothing(alpha) && (alpha | gray) == ~0ull);
}

// Eight gray pixels as the bits of one byte, the first the highest (1 white); false when one is
// neither black (0) nor white (255).
bool PackedEight(std::uint64_t w, BYTE& out) {
  static_assert(std::endian::native == std::endian::little);
  if (!AllOrNothing(w)) return false;
  // The top bit of byte k (pixel k) moved to bit 63 - k, the rest falling below bit 56.
  out = BYTE((((w >> 7) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
  return true;
}

// Eight bytes as one word, the first the lowest.
std::uint64_t Eight(const unsigned char* bytes) {
  std::uint64_t w = 0;
  std::memcpy(&w, bytes, 8);
  return w;
}

// Pixel x of a row of bits set from a black (0) or white (255) gray, the row's byte begun at its
// first pixel.
void PutBit(BYTE* row, int x, unsigned char gray) {
  if (x % 8 == 0) row[x / 8] = 0;
  row[x / 8] |= BYTE((gray & 0x80u) >> (x % 8));
}

// Rows of a rendering (gray, or BGR triples) as one bit a pixel into `out`, rows `stride` bytes
// apart; false, with `out` part written, at the first pixel neither black nor white.
bool PackedBlackAndWhite(const SplashBitmap& rendered, BYTE* out, std::size_t stride) {
  const int width = rendered.getWidth();
  const bool gray = rendered.getMode() == splashModeMono8;
  for (int y = 0; y < rendered.getHeight(); ++y) {
    const unsigned char* p = rendered.getDataPtr() + std::size_t(rendered.getRowSize()) * std::size_t(y);
    BYTE* row = out + stride * std::size_t(y);
    int x = 0;
    for (; gray && x + 8 <= width; x += 8)
      if (!PackedEight(Eight(p + x), row[x / 8])) return false;
    const int step = gray ? 1 : 3;
    for (; x < width; ++x) {
      const unsigned char* c = p + std::size_t(x) * step;
      if ((c[0] != 0 && c[0] != 0xFF) || (!gray && (c[1] != c[0] || c[2] != c[0]))) return false;
      PutBit(row, x, c[0]);
    }
  }
  return true;
}

// Splash's renderer that leaves a band's pixels as painted at the end of the page: laying each
// on the paper by its alpha (a pass over every pixel) is done only where it changes one.
class BandRenderer final : public SplashOutputDev {
 public:
  // White paper, rows padded to 4 bytes, top row first.
  BandRenderer(SplashColorMode mode, std::size_t glyphBytes)
      : SplashOutputDev(mode, 4, false, White().data(), true, splashThinLineDefault), glyphs_(glyphBytes) {}
  void endPage() override {}
  // A new document: glyphs are known by its own font objects.
  void startDoc(PDFDoc* document) {
    glyphs_.Clear();
    SplashOutputDev::startDoc(document);
  }

  // Splash has FreeType load every glyph of the page for every band, then drops those outside
  // it. Plain filled text is skipped here when its glyph, by the font's box with a margin of
  // twice its size, lies beyond the band, while the font Splash last drew with is still current;
  // the rest is drawn from the glyph cache, at the pixel where Splash would draw it.
  void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                CharCode code, int nBytes, const Unicode* u, int uLen) override {
    const bool plain = state->getRender() == 0 && state->getFillColorSpace()->getMode() != csPattern;
    if (plain && fontCurrent_ && getCurrentFont() != nullptr && state->getFont() != nullptr) {
      if (Beyond(state, x - originX, y - originY)) return;
      if (!state->getFillColorSpace()->isNonMarking() && Cached(state, x - originX, y - originY, code)) return;
    }
    SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    fontCurrent_ = plain;
  }
  // What makes Splash take up the font again before its next glyph (a new matrix comes with a
  // new font).
  void startPage(int page, GfxState* state, XRef* xref) override {
    fontCurrent_ = false;
    groups_ = 0;
    SplashOutputDev::startPage(page, state, xref);
  }
  void restoreState(GfxState* state) override {
    fontCurrent_ = false;
    SplashOutputDev::restoreState(state);
  }
  void updateAll(GfxState* state) override {
    fontCurrent_ = false;
    SplashOutputDev::updateAll(state);
  }
  void updateFont(GfxState* state) override {
    fontCurrent_ = false;
    SplashOutputDev::updateFont(state);
  }
  // Groups under way, whose pixels Splash composes on its own.
  void beginTransparencyGroup(GfxState* state, const double* box, GfxColorSpace* space, bool isolated, bool knockout,
                              bool forSoftMask) override {
    ++groups_;
    SplashOutputDev::beginTransparencyGroup(state, box, space, isolated, knockout, forSoftMask);
  }
  void endTransparencyGroup(GfxState* state) override {
    if (groups_ > 0) --groups_;
    SplashOutputDev::endTransparencyGroup(state);
  }

  // The band as Splash ends a page: on white paper.
  const SplashBitmap& OnPaper() {
    SplashBitmap& band = *getBitmap();
    if (!Laid(band)) SplashOutputDev::endPage();
    return band;
  }

  // A gray band on white paper packed one bit a pixel into `out`, rows `stride` bytes apart, in
  // the same pass that finds it laid; false, with `out` part written, at the first pixel neither
  // black nor white.
  bool PackedOnPaper(BYTE* out, std::size_t stride) {
    SplashBitmap& band = *getBitmap();
    const unsigned char* alpha = band.getAlphaPtr();
    if (band.getMode() == splashModeMono8 && alpha != nullptr) {
      const int width = band.getWidth();
      bool laid = true;
      for (int y = 0; laid && y < band.getHeight(); ++y) {
        const unsigned char* a = alpha + std::size_t(band.getAlphaRowSize()) * std::size_t(y);
        const unsigned char* p = band.getDataPtr() + std::size_t(band.getRowSize()) * std::size_t(y);
        BYTE* row = out + stride * std::size_t(y);
        int x = 0;
        for (; x + 8 <= width; x += 8) {
          const std::uint64_t gray = Eight(p + x);
          if (!GrayLaid(Eight(a + x), gray)) {
            laid = false;
            break;
          }
          if (!PackedEight(gray, row[x / 8])) return false;
        }
        for (; laid && x < width; ++x) {
          if (a[x] != 0xFF && (a[x] != 0 || p[x] != 0xFF))
            laid = false;
          else if (p[x] != 0 && p[x] != 0xFF)
            return false;
          else
            PutBit(row, x, p[x]);
        }
      }
      if (laid) return true;
    }
    return PackedBlackAndWhite(OnPaper(), out, stride);
  }

 private:
  // Whether a glyph drawn at (x, y) in user space is beyond the band.
  bool Beyond(GfxState* state, double x, double y) {
    SplashFont* font = getCurrentFont();
    const SplashBitmap* band = getBitmap();
    if (font == nullptr || band == nullptr) return false;
    int box[4];
    font->getBBox(&box[0], &box[1], &box[2], &box[3]);
    const SplashCoord* m = font->getMatrix();
    int far = 0;
    for (const int side : box) far = std::max(far, std::abs(side));
    const double reach = far + 2 * (std::abs(m[0]) + std::abs(m[1]) + std::abs(m[2]) + std::abs(m[3])) + 2;
    const double* ctm = state->getCTM();
    const double across = ctm[0] * x + ctm[2] * y + ctm[4], down = ctm[1] * x + ctm[3] * y + ctm[5];
    return across + reach < 0 || across - reach > band->getWidth() || down + reach < 0 ||
           down - reach > band->getHeight();
  }

  static std::array<unsigned char, 3>& White() {
    static std::array<unsigned char, 3> white{0xFF, 0xFF, 0xFF};
    return white;
  }

  // Draws plain filled text from the glyph cache as Splash's fillChar would; false when Splash is
  // to draw it.
  bool Cached(GfxState* state, double x, double y, CharCode code) {
    Splash& splash = *getSplash();
    const SplashCoord* m = splash.getMatrix();
    const SplashCoord across = x * m[0] + y * m[2] + m[4], down = x * m[1] + y * m[3] + m[5];
    const GlyphCache::Found found = glyphs_.Glyph(*getCurrentFont(), *state->getFont()->getID(), int(code),
                                                  int(std::floor(across)), int(std::floor(down)), *splash.getClip());
    if (found.bySplash) return false;
    if (found.glyph == nullptr) return true;
    if (!PlainFill(state, splash) || !Painted(splash, splashFloor(across), splashFloor(down), *found.glyph))
      splash.fillGlyph(x, y, const_cast<SplashGlyphBitmap*>(found.glyph));
    return true;
  }

  // Whether Splash fills a one-bit glyph through its simplest gray pipe, which sets each of its
  // pixels to the fill's gray and its alpha to opaque: a gray bitmap with an alpha plane; one
  // solid colour; no transparency (fill alpha rounding to 255, no soft mask, no group under way);
  // the normal blend mode; no overprint; the identity transfer function (Splash sets another only
  // from the state's); and a clip that is only its rectangle.
  bool PlainFill(GfxState* state, Splash& splash) const {
    const SplashBitmap* bitmap = splash.getBitmap();
    SplashPattern* fill = splash.getFillPattern();
    return bitmap != nullptr && bitmap->getMode() == splashModeMono8 && bitmap->getAlphaPtr() != nullptr &&
           fill != nullptr && fill->isStatic() && splashRound(splash.getFillAlpha() * 255) == 255 &&
           splash.getSoftMask() == nullptr && !splash.getInNonIsolatedGroup() && groups_ == 0 &&
           splash.getBlendFunc() == nullptr && !state->getFillOverprint() && state->getTransfer()[0] == nullptr &&
           splash.getClip()->getNumPaths() == 0;
  }

  // Paints a one-bit glyph with its origin at pixel (x0, y0) as Splash's plain fill does, eight
  // pixels at a time, clipped to the clip's rectangle and the bitmap; false, painting nothing, for
  // a glyph reaching beyond the bitmap's left edge, left to Splash (which reads the last byte of
  // such a glyph's row unshifted).
  static bool Painted(Splash& splash, int x0, int y0, const SplashGlyphBitmap& glyph) {
    SplashBitmap& bitmap = *splash.getBitmap();
    SplashClip& clip = *splash.getClip();
    const int left = x0 - glyph.x, top = y0 - glyph.y;
    if (left < 0) return false;
    SplashColor colour;
    splash.getFillPattern()->getColor(left, top, colour);
    const std::uint64_t gray8 = colour[0] * 0x0101010101010101ull;
    const int width = bitmap.getWidth();
    const int xFrom = std::max(left, clip.getXMinI()), xTo = std::min({left + glyph.w, clip.getXMaxI() + 1, width});
    const int yFrom = std::max({top, clip.getYMinI(), 0});
    const int yTo = std::min({top + glyph.h, clip.getYMaxI() + 1, bitmap.getHeight()});
    if (xFrom >= xTo) return true;
    const std::size_t glyphRow = std::size_t(glyph.w + 7) / 8;
    for (int y = yFrom; y < yTo; ++y) {
      const unsigned char* bits = glyph.data + glyphRow * std::size_t(y - top);
      unsigned char* gray = bitmap.getDataPtr() + std::size_t(bitmap.getRowSize()) * std::size_t(y);
      unsigned char* alpha = bitmap.getAlphaPtr() + std::size_t(bitmap.getAlphaRowSize()) * std::size_t(y);
      // Each byte of the glyph's row is eight pixels from x on.
      for (int k = (xFrom - left) / 8, x = left + 8 * k; x < xTo; ++k, x += 8) {
        std::uint64_t set = Spread(bits[k]);
        if (x < xFrom) set &= ~0ull << 8 * (xFrom - x);
        if (xTo - x < 8) set &= ~(~0ull << 8 * (xTo - x));
        if (set == 0) continue;
        if (x + 8 > width) {
          for (int i = 0; i < width - x; ++i)
            if ((set >> 8 * i) & 1) gray[x + i] = colour[0], alpha[x + i] = 0xFF;
          continue;
        }
        const std::uint64_t painted = (Eight(gray + x) & ~set) | (gray8 & set), opaque = Eight(alpha + x) | set;
        std::memcpy(gray + x, &painted, 8);
        std::memcpy(alpha + x, &opaque, 8);
      }
    }
    return true;
  }

  // A byte's eight bits, the highest first, as eight bytes of all ones or zeros, the first the lowest.
  static std::uint64_t Spread(unsigned char bits) {
    static const std::array<std::uint64_t, 256> spread = [] {
      std::array<std::uint64_t, 256> made{};
      for (std::size_t b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
          if (b & (0x80u >> i)) made[b] |= 0xFFull << 8 * i;
      return made;
    }();
    return spread[bits];
  }

  bool fontCurrent_ = false;  // getCurrentFont() is the font the next glyph is drawn with
  int groups_ = 0;            // transparency groups under way
  GlyphCache glyphs_;

  // Whether every pixel is already as on the paper: painted opaque, or not painted and white.
  static bool Laid(const SplashBitmap& band) {
    const unsigned char* alpha = band.getAlphaPtr();
    if (alpha == nullptr) return true;
    const std::size_t bytes = band.getMode() == splashModeMono8 ? 1 : 3;
    const std::size_t width = std::size_t(band.getWidth());
    for (int y = 0; y < band.getHeight(); ++y) {
      const unsigned char* a = alpha + std::size_t(band.getAlphaRowSize()) * std::size_t(y);
      const unsigned char* p = band.getDataPtr() + std::size_t(band.getRowSize()) * std::size_t(y);
      std::size_t x = 0;
      for (; x + 8 <= width; x += 8) {
        const std::uint64_t eight = Eight(a + x);
        if (bytes == 1) {
          if (!GrayLaid(eight, Eight(p + x))) return false;
          continue;
        }
        // Each alpha 0 or 255, and each pixel of alpha 0 white.
        if (eight == ~0ull) continue;
        if (!AllOrNothing(eight)) return false;
        for (std::size_t k = x; k < x + 8; ++k)
          if (a[k] == 0 && !White(p + k * bytes, bytes)) return false;
      }
      for (; x < width; ++x)
        if (a[x] != 0xFF && (a[x] != 0 || !White(p + x * bytes, bytes))) return false;
    }
    return true;
  }

  // A pixel's bytes (gray, or BGR) white.
  static bool White(const unsigned char* pixel, std::size_t bytes) {
    return std::all_of(pixel, pixel + bytes, [](unsigned char c) { return c == 0xFF; });
  }
};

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
  // The renderers go before the document they render.
  gray_.reset();
  colour_.reset();
  document_.reset();
  // poppler's complaints go nowhere once this file's record is gone.
  if (record == &complaints_) record = nullptr;
}

int PdfFile::Pages() const { return document_->getNumPages(); }

PageSize PdfFile::Size(int index, double dpi) const {
  const std::string where = name_ + ", page " + std::to_string(index + 1);
  if (index < 0 || index >= Pages()) throw std::runtime_error(where + ": no such page");
  record = &complaints_;
  Page* page = document_->getPage(index + 1);
  if (page == nullptr) throw std::runtime_error(where + ": the page cannot be read" + Said(complaints_));
  // The crop box as it stands in the file, before the page's rotation.
  const PDFRectangle* box = page->getCropBox();
  const double width = std::ceil((box->x2 - box->x1) * dpi / 72), height = std::ceil((box->y2 - box->y1) * dpi / 72);
  if (!(width >= 1 && height >= 1 && width <= kMaxPageSide && height <= kMaxPageSide))
    throw std::runtime_error(where + ": the page is too large at " + std::to_string(int(dpi)) + " dpi");
  return {LONG(width), LONG(height)};
}

SplashOutputDev& PdfFile::Renderer(bool colour) const {
  std::unique_ptr<SplashOutputDev>& renderer = colour ? colour_ : gray_;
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
    SplashOutputDev& renderer = Renderer(colour);
    // The page's crop box, in its own rotation, as printed (not as shown on screen).
    document_->displayPageSlice(&renderer, index + 1, dpi, dpi, 0, false, true, false, 0, top, size.width, rows);
    const SplashBitmap* rendered = renderer.getBitmap();
    if (rendered == nullptr || rendered->getWidth() != size.width || rendered->getHeight() != rows)
      throw std::runtime_error(where + ": the page cannot be rendered" + Said(complaints_));
    return static_cast<BandRenderer&>(renderer);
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
