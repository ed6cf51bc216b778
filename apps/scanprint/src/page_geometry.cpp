/*
 * Works out where a scanned picture lands on the printed page and which piece of it goes there.
 * Sizes in hundredths of a millimetre become pixels at kScreenDpi, lose the margins, and are
 * scaled from the scan's resolution to the printer's dots, shrinking to the printable area if
 * needed. The result then yields the drawing calls, either one for the whole picture or a 4 by 4
 * grid of tiles.
 */
#include "copyrelay/page_geometry.h"

#include <cstdint>

namespace copyrelay {
namespace {

constexpr int kHimetricPerInch = 2540;

// a * b / c rounded to the nearest, halves away from zero.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
  // Half the divisor is added away from zero before the truncating division: 5 * 1 / 2 gives (5 +
  // 1) / 2 = 3, and -5 gives -3.
  const std::int64_t product = a * b;
  const std::int64_t half = c / 2;
  return int(product >= 0 ? (product + half) / c : (product - half) / c);
}

// A margin in the picture's pixels: tenths of a mm by 2539 (not 2540), or hundredths of an inch.
int MarginPixels(int margin, int resolution, bool metric) {
  // Both forms truncate: 100 tenths of a mm at 200 dpi give 200000 / 2539 = 78, and 50 hundredths
  // of an inch give 100.
  return metric ? int(std::int64_t(margin) * resolution * 10 / 2539) : int(std::int64_t(margin) * resolution / 100);
}

}  // namespace

int HimetricToPixels(int himetric) { return MulDivRound(himetric, kScreenDpi, kHimetricPerInch); }
int PixelsToHimetric(int pixels) { return MulDivRound(pixels, kHimetricPerInch, kScreenDpi); }

PageGeometry ComputePageGeometry(const GeometryInput& in) {
  PageGeometry g;
  g.pixelWidth = HimetricToPixels(in.himetricWidth);
  g.pixelHeight = HimetricToPixels(in.himetricHeight);
  const Margins pixels{MarginPixels(in.margins.left, in.resolutionX, in.metric),
                       MarginPixels(in.margins.top, in.resolutionY, in.metric),
                       MarginPixels(in.margins.right, in.resolutionX, in.metric),
                       MarginPixels(in.margins.bottom, in.resolutionY, in.metric)};
  // Divides by the scan's resolution, so neither axis may be zero; RenderScan checks this first.
  std::int64_t width = std::int64_t(in.printerDpiX) * (g.pixelWidth - pixels.left - pixels.right) / in.resolutionX;
  std::int64_t height = std::int64_t(in.printerDpiY) * (g.pixelHeight - pixels.top - pixels.bottom) / in.resolutionY;
  // A picture that fits keeps its size and is not enlarged. 6000x4000 on a printable 4800x6800
  // becomes 4800x3200.
  if (width > in.printableWidth || height > in.printableHeight) {
    // Scaled by the smaller ratio; the side that limits lands exactly on its printable size.
    if (std::int64_t(in.printableWidth) * height <= std::int64_t(in.printableHeight) * width) {
      height = height * in.printableWidth / width;
      width = in.printableWidth;
    } else {
      width = width * in.printableHeight / height;
      height = in.printableHeight;
    }
  }
  g.printedWidth = int(width);
  g.printedHeight = int(height);
  // Converted back from whole pixels, so the source crop agrees with the pixel counts used for the
  // printed size.
  g.himetricMargins = {PixelsToHimetric(pixels.left), PixelsToHimetric(pixels.top), PixelsToHimetric(pixels.right),
                       PixelsToHimetric(pixels.bottom)};
  return g;
}

std::vector<RenderCall> PageGeometry::Calls(const GeometryInput& in, bool tiles) const {
  const Margins& m = himetricMargins;
  const int sourceWidth = in.himetricWidth - m.right - m.left;
  const int sourceHeight = m.top + m.bottom - in.himetricHeight;  // negative: runs down the picture
  // Source heights count up from the bottom edge: height 29700 with margins of 500 starts at 29200
  // and runs -28700, ending at 500.
  const int top = in.himetricHeight - m.top;
  if (!tiles) return {{0, 0, printedWidth, printedHeight, m.left, top, sourceWidth, sourceHeight}};
  std::vector<RenderCall> calls;
  const int tileWidth = printedWidth / 4, tileHeight = printedHeight / 4;
  // rowSource keeps the negative sign, so each further row starts lower in the picture.
  const int columnSource = sourceWidth / 4, rowSource = sourceHeight / 4;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      calls.push_back({c * tileWidth, r * tileHeight, tileWidth, tileHeight, m.left + c * columnSource,
                       top + r * rowSource, columnSource, rowSource});
  return calls;
}

}  // namespace copyrelay
