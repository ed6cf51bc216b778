#pragma once

// Pictures made black and white the way the engine makes them for a one-bit device: the engine's
// halftone stretch (area average, then an 8 x 8 ordered dither), reached through EngStretchBlt.
#include <QImage>

namespace platform::gdi::qt {

// The picture at its own size, one bit a pixel (QImage::Format_Mono, colour 0 black, 1 white);
// a null image for a null picture or when the engine cannot make the bitmaps.
QImage HalftoneToMono(const QImage& picture);

}  // namespace platform::gdi::qt
