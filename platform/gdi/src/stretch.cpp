// EngStretchBlt: the stretched source is made in the target's format (nearest sample at pixel
// centres; AND or OR of the covered pixels when shrinking in BLACKONWHITE or WHITEONBLACK; the
// area average then an 8x8 ordered dither for HALFTONE on 1 bit), then copied through the clip.
#include <algorithm>

#include "surface.h"

namespace platform::gdi {

namespace {

// Ranks 0 to 63, each used once, so the number of lit pixels in an 8x8 cell grows evenly with the
// grey level.
constexpr BYTE kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                               {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                               {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                               {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Red is the low byte. The weights 3, 6 and 1 add up to 10, so white gives 2550 / 10 = 255.
ULONG Luminance(ULONG rgb) { return (3 * (rgb & 0xFF) + 6 * ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF)) / 10; }

// Source pixels [first, last) covered by target pixel i of n over a source extent of m.
void Cover(LONG i, LONG n, LONG m, LONG& first, LONG& last) {
  // Shrinking 10 pixels to 4 gives the ranges [0,2), [2,5), [5,7) and [7,10), with no gap or
  // overlap. When enlarging, the two quotients can be equal, and the max keeps one pixel in the
  // range so that the average never divides by zero.
  first = LONG(std::int64_t(i) * m / n);
  last = std::max(first + 1, LONG(std::int64_t(i + 1) * m / n));
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                COLORADJUSTMENT*, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL*,
                                ULONG iMode) {
  if (psoDest == nullptr || psoSrc == nullptr || prclDest == nullptr || prclSrc == nullptr) return FALSE;
  const RECTL d = *prclDest, s = *prclSrc;
  // Two reversed rectangles cancel out; the image is flipped on an axis just when one of the two
  // is reversed there.
  const bool mirrorX = (d.right < d.left) != (s.right < s.left), mirrorY = (d.bottom < d.top) != (s.bottom < s.top);
  const RECTL dn{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
                 std::max(d.top, d.bottom)};
  const RECTL sn{std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right),
                 std::max(s.top, s.bottom)};
  const LONG dw = dn.right - dn.left, dh = dn.bottom - dn.top, sw = sn.right - sn.left, sh = sn.bottom - sn.top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return TRUE;
  // Only the visible part of the target is computed.
  const RECTL visible = Intersect(dn, {0, 0, psoDest->sizlBitmap.cx, psoDest->sizlBitmap.cy});
  if (IsEmpty(visible)) return TRUE;
  std::unique_ptr<TemporaryBitmap> sourceCopy;
  auto source = SourceView(psoSrc, Intersect(sn, {0, 0, psoSrc->sizlBitmap.cx, psoSrc->sizlBitmap.cy}), sourceCopy);
  if (!source) return FALSE;
  // The source is not clipped: a rectangle that reaches outside the readable area fails the call,
  // since the loops below index it without further checks.
  if (sn.left < source->left || sn.top < source->top || sn.right > source->left + source->cx ||
      sn.bottom > source->top + source->cy)
    return FALSE;
  const ULONG targetFormat = psoDest->iBitmapFormat;
  const int targetBpp = BitsPerPixel(targetFormat);
  if (targetBpp != 1 && targetBpp != 8 && targetBpp != 24 && targetBpp != 32) return FALSE;
  TemporaryBitmap stretched(visible.right - visible.left, visible.bottom - visible.top, targetFormat);
  auto out = ViewOf(stretched.Object());
  if (!out) return FALSE;
  const Translator translate(pxlo, source->format, targetFormat);
  // One shrinking axis is enough. On an axis that does not shrink, Cover yields a single pixel, so
  // combining changes nothing there.
  const bool shrinking = dw < sw || dh < sh;
  const bool halftone = iMode == HALFTONE && targetBpp == 1;
  const bool combine = shrinking && (iMode == BLACKONWHITE || iMode == WHITEONBLACK);
  // Source colours for the halftone: the translation's source palette, or the format's own.
  Palette sourcePalette = DefaultPalette(source->format);
  if (halftone && pxlo != nullptr && source->bpp <= 8) {
    // The first call asks for the number of entries, the second fills the array sized from it.
    const ULONG n = XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, 0, nullptr);
    if (n > 0) {
      sourcePalette.colors.assign(n, 0);
      XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, n, sourcePalette.colors.data());
    }
  }
  const POINTL htOrigin = pptlHTOrg ? *pptlHTOrg : POINTL{0, 0};
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    // Position inside the whole target rectangle, not the visible part, so clipping does not shift
    // the image. Mirrored over rows 10 to 13, y = 10 gives 3.
    const LONG iy = mirrorY ? dn.bottom - 1 - y : y - dn.top;
    LONG y0, y1;
    Cover(iy, dh, sh, y0, y1);
    // The source row under the centre of the target row: for 10 rows shrunk to 4 these are 1, 3, 6
    // and 8.
    if (!halftone && !combine) y0 = LONG((2 * std::int64_t(iy) + 1) * sh / (2 * dh)), y1 = y0 + 1;
    BYTE* row = out->Row(y - visible.top);
    for (LONG x = visible.left; x < visible.right; ++x) {
      const LONG ix = mirrorX ? dn.right - 1 - x : x - dn.left;
      LONG x0, x1;
      Cover(ix, dw, sw, x0, x1);
      ULONG value;
      if (halftone) {
        std::uint64_t sum = 0;
        for (LONG sy = y0; sy < y1; ++sy) {
          const BYTE* srow = source->Row(sn.top + sy);
          for (LONG sx = x0; sx < x1; ++sx)
            sum += Luminance(ToRgb(sourcePalette, ReadPixel(srow, sn.left + sx - source->left, source->bpp)));
        }
        const std::uint64_t average = sum / std::uint64_t((y1 - y0) * (x1 - x0));
        // Thresholds run from 1 to 253, so an average of 0 stays 0 and 255 becomes 1 in all cells.
        // For an average of 128, ranks 0 to 31 (threshold at most 125) light up and rank 32 (129)
        // does not, which is half of the cell.
        const ULONG threshold = (2 * kBayer[(y - htOrigin.y) & 7][(x - htOrigin.x) & 7] + 1) * 255 / 128;
        value = average > threshold ? 1 : 0;
      } else if (combine) {
        // The neutral start value: all ones for AND, zero for OR.
        value = iMode == BLACKONWHITE ? 0xFFFFFFFF : 0;
        for (LONG sy = y0; sy < y1; ++sy) {
          const BYTE* srow = source->Row(sn.top + sy);
          for (LONG sx = x0; sx < x1; ++sx) {
            // Translation comes first, so the bits combined are target pixel values and not source
            // indexes.
            const ULONG v = translate(ReadPixel(srow, sn.left + sx - source->left, source->bpp));
            value = iMode == BLACKONWHITE ? value & v : value | v;
          }
        }
      } else {
        const LONG sx = LONG((2 * std::int64_t(ix) + 1) * sw / (2 * dw));
        value = translate(ReadPixel(source->Row(sn.top + y0), sn.left + sx - source->left, source->bpp));
      }
      WritePixel(row, x - visible.left, targetBpp, value);
    }
  }
  // The bitmap's corner corresponds to the visible rectangle's corner. Its pixels are already in
  // the target's format, so no translation is passed, and the clip is applied here for the first
  // time.
  POINTL from{0, 0};
  RECTL target = visible;
  return EngBitBlt(psoDest, stretched.Object(), nullptr, pco, nullptr, &target, &from, nullptr, nullptr, nullptr,
                   0xCCCC);
}
