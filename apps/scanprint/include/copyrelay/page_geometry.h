#pragma once

// Where a scan is drawn on the printed page: the picture cut by the slot's margins, drawn from the
// top-left corner of the printable area at the printer's resolution, shrunk (aspect kept) when it
// does not fit. Plain integer arithmetic, as the picture object and the printer DC take it.
#include <vector>

namespace copyrelay {

// The screen's resolution, through which the picture's HIMETRIC size becomes its pixel size.
inline constexpr int kScreenDpi = 96;

struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;  // tenths of a mm (metric) or hundredths of an inch
};

struct GeometryInput {
  int himetricWidth = 0, himetricHeight = 0;  // the picture's size
  int resolutionX = 0, resolutionY = 0;       // the picture's dots per inch, above 0
  Margins margins;
  bool metric = true;
  int printerDpiX = 0, printerDpiY = 0;         // LOGPIXELSX, LOGPIXELSY
  int printableWidth = 0, printableHeight = 0;  // HORZRES, VERTRES
};

// One picture render call: the destination in device pixels, the source in HIMETRIC with y from
// the picture's bottom (a negative cy runs down the picture).
struct RenderCall {
  int x = 0, y = 0, cx = 0, cy = 0;
  int xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0;
  bool operator==(const RenderCall&) const = default;
};

struct PageGeometry {
  int pixelWidth = 0, pixelHeight = 0;      // the picture's size in pixels
  int printedWidth = 0, printedHeight = 0;  // after fitting
  Margins himetricMargins;                  // the margins back in HIMETRIC

  // The render calls: 4 x 4 tiles (column by column) or one call for the whole.
  std::vector<RenderCall> Calls(const GeometryInput& input, bool tiles) const;
};

// HIMETRIC to screen pixels and back, rounded as the screen DC maps them.
int HimetricToPixels(int himetric);
int PixelsToHimetric(int pixels);

PageGeometry ComputePageGeometry(const GeometryInput& input);

}  // namespace copyrelay
