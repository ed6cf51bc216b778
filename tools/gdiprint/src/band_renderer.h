#pragma once

#include <poppler/SplashOutputDev.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "glyph_cache.h"
#include "platformgdi/printer_dc.h"

namespace gdiprint {

// Rows of a rendering (gray, or BGR triples) as one bit a pixel into `out`, rows `stride` bytes
// apart; false, with `out` part written, at the first pixel neither black nor white.
bool PackedBlackAndWhite(const SplashBitmap& rendered, BYTE* out, std::size_t stride);

// Splash's renderer that leaves a band's pixels as painted at the end of the page: laying each
// on the paper by its alpha (a pass over every pixel) is done only where it changes one.
class BandRenderer final : public SplashOutputDev {
 public:
  // White paper, rows padded to 4 bytes, top row first.
  BandRenderer(SplashColorMode mode, std::size_t glyphBytes)
      : SplashOutputDev(mode, 4, false, White().data(), true, splashThinLineDefault), glyphs_(glyphBytes) {}
  void endPage() override {}

  // Splash has FreeType load every glyph of the page for every band, then drops those outside
  // it. Plain filled text is skipped here when its glyph, by the font's box with a margin of
  // twice its size, lies beyond the band, while the font Splash last drew with is still current;
  // the rest is drawn from the glyph cache, at the pixel where Splash would draw it.
  void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                CharCode code, int nBytes, const Unicode* u, int uLen) override;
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
  bool PackedOnPaper(BYTE* out, std::size_t stride);

 private:
  // Whether a glyph drawn at (x, y) in user space is beyond the band.
  bool Beyond(GfxState* state, double x, double y);

  static std::array<unsigned char, 3>& White() {
    static std::array<unsigned char, 3> white{0xFF, 0xFF, 0xFF};
    return white;
  }

  // Draws plain filled text from the glyph cache as Splash's fillChar would; false when Splash is
  // to draw it.
  bool Cached(GfxState* state, double x, double y, CharCode code);

  // Whether Splash fills a one-bit glyph through its simplest gray pipe, which sets each of its
  // pixels to the fill's gray and its alpha to opaque: a gray bitmap with an alpha plane; one
  // solid colour; no transparency (fill alpha rounding to 255, no soft mask, no group under way);
  // the normal blend mode; no overprint; the identity transfer function (Splash sets another only
  // from the state's); and a clip that is only its rectangle.
  bool PlainFill(GfxState* state, Splash& splash) const;

  // Paints a one-bit glyph with its origin at pixel (x0, y0) as Splash's plain fill does, eight
  // pixels at a time, clipped to the clip's rectangle and the bitmap; false, painting nothing, for
  // a glyph reaching beyond the bitmap's left edge, left to Splash (which reads the last byte of
  // such a glyph's row unshifted).
  static bool Painted(Splash& splash, int x0, int y0, const SplashGlyphBitmap& glyph);

  // A byte's eight bits, the highest first, as eight bytes of all ones or zeros, the first the lowest.
  static std::uint64_t Spread(unsigned char bits);

  // Whether every pixel is already as on the paper: painted opaque, or not painted and white.
  static bool Laid(const SplashBitmap& band);

  // A pixel's bytes (gray, or BGR) white.
  static bool White(const unsigned char* pixel, std::size_t bytes);

  bool fontCurrent_ = false;  // getCurrentFont() is the font the next glyph is drawn with
  int groups_ = 0;            // transparency groups under way
  GlyphCache glyphs_;
};

}  // namespace gdiprint
