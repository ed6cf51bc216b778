#pragma once

// The template printed on a queue through its driver, and the same drawing as a preview picture:
// the page at 218 logical units an inch with its top-left corner at the paper's, never the grey
// background, shadow, grid or handles.
#include <QImage>
#include <QTransform>
#include <string>

#include "platform/spooler_types.h"

namespace leafwright {

class CDrawView;

inline constexpr int kPrintUnitsPerInch = 218;

// Logical units (origin at the page centre, y upwards) to device pixels at `dpiX` x `dpiY`.
QTransform PrintTransform(int pageWidth, int pageHeight, int dpiX, int dpiY);

// Prints the view's page as one job on `queue` with `devmode` (null: the queue's default); open
// text editors are committed first. False with nothing printed when the queue refuses.
bool PrintPage(CDrawView& view, const std::u16string& queue, const DEVMODEW* devmode);

// The printed page as a picture of `dpi` pixels an inch, the paper white.
QImage PreviewImage(CDrawView& view, int dpi);

}  // namespace leafwright
