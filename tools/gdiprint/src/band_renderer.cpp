/*
 * Draws a page's glyphs through a cache of glyph bitmaps and packs the finished band to one bit a
 * pixel. drawChar skips glyphs outside the band, paints plain ones straight into the gray and
 * alpha rows, and leaves the rest to Splash. Once the band is drawn, PackedOnPaper tests and packs
 * it in one pass, and has Splash lay it on white paper only when some pixel needs that. Most loops
 * take eight pixels as one 64-bit word, the first pixel in the lowest byte, and finish a row's
 * remainder singly.
 */
#include "band_renderer.h"

#include <poppler/GfxFont.h>
#include <poppler/GfxState.h>
#include <poppler/splash/Splash.h>
#include <poppler/splash/SplashBitmap.h>
#include <poppler/splash/SplashClip.h>
#include <poppler/splash/SplashFont.h>
#include <poppler/splash/SplashMath.h>
#include <poppler/splash/SplashPattern.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gdiprint {

namespace {

// Whether each of eight bytes is all ones or all zeros: each of its bits equals the one above it.
bool AllOrNothing(std::uint64_t w) { return ((w ^ (w >> 1)) & 0x7F7F7F7F7F7F7F7Full) == 0; }

// Whether eight gray pixels of these alphas are as on white paper: painted opaque, or not painted
// and white.
bool GrayLaid(std::uint64_t alpha, std::uint64_t gray) {
  // Opaque pixels may have any gray. Otherwise each alpha must be 0 or 255, and where it is 0 the
  // gray must be 255 for the OR to give all ones; an alpha of 0x80 fails at once.
  return alpha == ~0ull || (AllOrNothing(alpha) && (alpha | gray) == ~0ull);
}

// Eight gray pixels as the bits of one byte, the first the highest (1 white); false when one is
// neither black (0) nor white (255).
bool PackedEight(std::uint64_t w, BYTE& out) {
  // Pixel 0 has to be the lowest byte of the word. A word of 0xFF, only pixel 0 white, then gives
  // 0x80, the highest bit of the packed byte.
  static_assert(std::endian::native == std::endian::little);
  if (!AllOrNothing(w)) return false;
  // The top bit of byte k (pixel k) moved to bit 63 - k, the rest falling below bit 56.
  out = BYTE((((w >> 7) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
  return true;
}

// Eight bytes as one word, the first the lowest.
std::uint64_t Eight(const unsigned char* bytes) {
  std::uint64_t w = 0;
  // Copied, not read through a cast pointer, because a row or glyph position need not be aligned
  // to eight bytes.
  std::memcpy(&w, bytes, 8);
  return w;
}

// Pixel x of a row of bits set from a black (0) or white (255) gray, the row's byte begun at its
// first pixel.
void PutBit(BYTE* row, int x, unsigned char gray) {
  // The output needs no clearing beforehand, but the pixels of a byte must come in order from its
  // first one. White pixel 10 sets 0x20 in byte 1.
  if (x % 8 == 0) row[x / 8] = 0;
  row[x / 8] |= BYTE((gray & 0x80u) >> (x % 8));
}

}  // namespace

// Rows of a rendering (gray, or BGR triples) as one bit a pixel into `out`, rows `stride` bytes
// apart; false, with `out` part written, at the first pixel neither black nor white.
bool PackedBlackAndWhite(const SplashBitmap& rendered, BYTE* out, std::size_t stride) {
  const int width = rendered.getWidth();
  const bool gray = rendered.getMode() == splashModeMono8;
  for (int y = 0; y < rendered.getHeight(); ++y) {
    // Rows are stepped by the bitmap's row size, which may exceed the width in bytes because of
    // padding.
    const unsigned char* p = rendered.getDataPtr() + std::size_t(rendered.getRowSize()) * std::size_t(y);
    BYTE* row = out + stride * std::size_t(y);
    int x = 0;
    // Only gray rows go by words. The loop stops at a multiple of eight, so PutBit starts on a
    // fresh byte: of 20 pixels, 16 are packed here and 4 below, leaving the last four bits 0.
    for (; gray && x + 8 <= width; x += 8)
      if (!PackedEight(Eight(p + x), row[x / 8])) return false;
    const int step = gray ? 1 : 3;
    for (; x < width; ++x) {
      const unsigned char* c = p + std::size_t(x) * step;
      // A colour pixel counts as black or white only when its three bytes are equal, so the first
      // byte can then speak for all.
      if ((c[0] != 0 && c[0] != 0xFF) || (!gray && (c[1] != c[0] || c[2] != c[0]))) return false;
      PutBit(row, x, c[0]);
    }
  }
  return true;
}

void BandRenderer::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                            CharCode code, int nBytes, const Unicode* u, int uLen) {
  // Plain means text that is just filled (render mode 0) with a colour and not a pattern. Stroked,
  // clipping and pattern text always goes to Splash.
  const bool plain = state->getRender() == 0 && state->getFillColorSpace()->getMode() != csPattern;
  if (plain && fontCurrent_ && getCurrentFont() != nullptr && state->getFont() != nullptr) {
    // Tested before the cache, so a glyph that cannot touch this band costs no lookup.
    if (Beyond(state, x - originX, y - originY)) return;
    if (!state->getFillColorSpace()->isNonMarking() && Cached(state, x - originX, y - originY, code)) return;
  }
  SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
  // The shortcuts above need a current font, which the call to the base class sets up. A glyph
  // that is not plain clears the flag, so the next plain one takes the long way once more.
  fontCurrent_ = plain;
}

bool BandRenderer::PackedOnPaper(BYTE* out, std::size_t stride) {
  SplashBitmap& band = *getBitmap();
  const unsigned char* alpha = band.getAlphaPtr();
  if (band.getMode() == splashModeMono8 && alpha != nullptr) {
    const int width = band.getWidth();
    bool laid = true;
    // Tests and packs in the same pass. Each pixel must first be as on white paper; only then does
    // its gray count as final, so a gray neither black nor white can answer false at once without
    // compositing.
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
    // Not laid: laid on the paper as Splash ends a page, then packed from the start.
    SplashOutputDev::endPage();
    return PackedBlackAndWhite(band, out, stride);
  }
  // Colour bands, and gray ones without alpha, are not packed in the same pass as the test.
  return PackedBlackAndWhite(OnPaper(), out, stride);
}

bool BandRenderer::Beyond(GfxState* state, double x, double y) {
  SplashFont* font = getCurrentFont();
  const SplashBitmap* band = getBitmap();
  // Without a font or a bitmap nothing can be ruled out, so the glyph is drawn.
  if (font == nullptr || band == nullptr) return false;
  int box[4];
  font->getBBox(&box[0], &box[1], &box[2], &box[3]);
  const SplashCoord* m = font->getMatrix();
  int far = 0;
  for (const int side : box) far = std::max(far, std::abs(side));
  // The longest side of the font's box is taken in every direction, with a margin from the font
  // matrix and two pixels. A box of -3, -5, 20, 18 and a matrix of 16, 0, 0, 16 give 20 + 64 + 2 =
  // 86: a glyph at -90 is skipped, one at -80 still drawn.
  const double reach = far + 2 * (std::abs(m[0]) + std::abs(m[1]) + std::abs(m[2]) + std::abs(m[3])) + 2;
  const double* ctm = state->getCTM();
  const double across = ctm[0] * x + ctm[2] * y + ctm[4], down = ctm[1] * x + ctm[3] * y + ctm[5];
  return across + reach < 0 || across - reach > band->getWidth() || down + reach < 0 ||
         down - reach > band->getHeight();
}

// True means the glyph is dealt with, even when there was nothing to paint; false sends the caller
// on to Splash's own drawChar.
bool BandRenderer::Cached(GfxState* state, double x, double y, CharCode code) {
  Splash& splash = *getSplash();
  const SplashCoord* m = splash.getMatrix();
  const SplashCoord across = x * m[0] + y * m[2] + m[4], down = x * m[1] + y * m[3] + m[5];
  const GlyphCache::Found found = glyphs_.Glyph(*getCurrentFont(), *state->getFont()->getID(), int(code),
                                                int(std::floor(across)), int(std::floor(down)), *splash.getClip());
  if (found.bySplash) return false;
  if (found.glyph == nullptr) return true;
  // Painted is tried only for a plain fill and may still decline. Splash then fills the same
  // cached bitmap, taking the untransformed x and y.
  if (!PlainFill(state, splash) || !Painted(splash, splashFloor(across), splashFloor(down), *found.glyph))
    splash.fillGlyph(x, y, const_cast<SplashGlyphBitmap*>(found.glyph));
  return true;
}

// Painted writes one colour with full alpha and heeds only the clip's rectangle. Each condition
// here excludes something that would make the result differ: transparency, masks, groups,
// blending, overprint, a transfer function or a clip path. Alpha is compared as a rounded byte, so
// 0.999 counts as opaque (254.7 becomes 255).
bool BandRenderer::PlainFill(GfxState* state, Splash& splash) const {
  const SplashBitmap* bitmap = splash.getBitmap();
  SplashPattern* fill = splash.getFillPattern();
  return bitmap != nullptr && bitmap->getMode() == splashModeMono8 && bitmap->getAlphaPtr() != nullptr &&
         fill != nullptr && fill->isStatic() && splashRound(splash.getFillAlpha() * 255) == 255 &&
         splash.getSoftMask() == nullptr && !splash.getInNonIsolatedGroup() && groups_ == 0 &&
         splash.getBlendFunc() == nullptr && !state->getFillOverprint() && state->getTransfer()[0] == nullptr &&
         splash.getClip()->getNumPaths() == 0;
}

bool BandRenderer::Painted(Splash& splash, int x0, int y0, const SplashGlyphBitmap& glyph) {
  SplashBitmap& bitmap = *splash.getBitmap();
  SplashClip& clip = *splash.getClip();
  const int left = x0 - glyph.x, top = y0 - glyph.y;
  // The loop below reads and writes whole words from the glyph's left edge, which would begin
  // before the row. Nothing has been written yet, so the caller can still hand the glyph to
  // Splash.
  if (left < 0) return false;
  SplashColor colour;
  // PlainFill required a static pattern, so the colour at one pixel holds for the whole glyph.
  splash.getFillPattern()->getColor(left, top, colour);
  const std::uint64_t gray8 = colour[0] * 0x0101010101010101ull;
  const int width = bitmap.getWidth();
  // The clip's last column is inclusive, hence + 1 for a half-open range; the rows are treated
  // alike.
  const int xFrom = std::max(left, clip.getXMinI()), xTo = std::min({left + glyph.w, clip.getXMaxI() + 1, width});
  const int yFrom = std::max({top, clip.getYMinI(), 0});
  const int yTo = std::min({top + glyph.h, clip.getYMaxI() + 1, bitmap.getHeight()});
  if (xFrom >= xTo) return true;
  // Glyph rows are one bit a pixel, filled up to whole bytes: a glyph 12 wide takes 2 bytes a row.
  const std::size_t glyphRow = std::size_t(glyph.w + 7) / 8;
  for (int y = yFrom; y < yTo; ++y) {
    const unsigned char* bits = glyph.data + glyphRow * std::size_t(y - top);
    unsigned char* gray = bitmap.getDataPtr() + std::size_t(bitmap.getRowSize()) * std::size_t(y);
    unsigned char* alpha = bitmap.getAlphaPtr() + std::size_t(bitmap.getAlphaRowSize()) * std::size_t(y);
    // Each byte of the glyph's row is eight pixels from x on.
    for (int k = (xFrom - left) / 8, x = left + 8 * k; x < xTo; ++k, x += 8) {
      std::uint64_t set = Spread(bits[k]);
      // Clears the pixels left of the clip. With left 5 and xFrom 18 the loop starts at byte 1, x
      // 13, and the lowest 40 bits go, pixels 13 to 17.
      if (x < xFrom) set &= ~0ull << 8 * (xFrom - x);
      // Clears the pixels from xTo on: with x 13 and xTo 16 only the lowest 24 bits stay. The loop
      // keeps xTo above x and the test keeps the difference below 8, so the shift stays under 64.
      if (xTo - x < 8) set &= ~(~0ull << 8 * (xTo - x));
      if (set == 0) continue;
      // A whole word would run past the row's last pixel here, so the remaining pixels are set one
      // by one.
      if (x + 8 > width) {
        for (int i = 0; i < width - x; ++i)
          if ((set >> 8 * i) & 1) gray[x + i] = colour[0], alpha[x + i] = 0xFF;
        continue;
      }
      // Pixels outside the glyph keep their gray and alpha, since the whole word is written back.
      const std::uint64_t painted = (Eight(gray + x) & ~set) | (gray8 & set), opaque = Eight(alpha + x) | set;
      std::memcpy(gray + x, &painted, 8);
      std::memcpy(alpha + x, &opaque, 8);
    }
  }
  return true;
}

std::uint64_t BandRenderer::Spread(unsigned char bits) {
  // The table is built once, on the first call. The highest bit, the leftmost pixel, goes to the
  // lowest byte: 0x80 gives 0xFF and 0xC0 gives 0xFFFF.
  static const std::array<std::uint64_t, 256> spread = [] {
    std::array<std::uint64_t, 256> made{};
    for (std::size_t b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i)
        if (b & (0x80u >> i)) made[b] |= 0xFFull << 8 * i;
    return made;
  }();
  return spread[bits];
}

// Answers whether laying the band on white paper would change nothing. It makes the same test as
// PackedOnPaper but without packing, and for three-byte pixels too; a band without alpha has
// nothing to lay.
bool BandRenderer::Laid(const SplashBitmap& band) {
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
      // Each alpha 0 or 255, and each pixel of alpha 0 white.
      if (eight == ~0ull) continue;
      if (!AllOrNothing(eight)) return false;
      // The word is a mix of opaque and unpainted pixels here, so only the unpainted ones need
      // their colour checked.
      for (std::size_t k = x; k < x + 8; ++k)
        if (a[k] == 0 && !White(p + k * bytes, bytes)) return false;
    }
    for (; x < width; ++x)
      if (a[x] != 0xFF && (a[x] != 0 || !White(p + x * bytes, bytes))) return false;
  }
  return true;
}

bool BandRenderer::White(const unsigned char* pixel, std::size_t bytes) {
  return std::all_of(pixel, pixel + bytes, [](unsigned char c) { return c == 0xFF; });
}

}  // namespace gdiprint
