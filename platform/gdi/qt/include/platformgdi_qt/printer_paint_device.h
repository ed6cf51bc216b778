#pragma once

// A QPaintDevice over an application's printer DC, so that one QPainter drawing serves the screen,
// a QImage preview and the printer driver. The device's size and resolution are the DC's
// (HORZRES, VERTRES, LOGPIXELSX/Y). Painting draws into the DC's open page (the caller starts
// documents and pages); the DC keeps MM_TEXT and the painter's transform is applied here.
// Shapes and text go down as filled or stroked paths: cosmetic one-pixel solid pens as the DC's
// lines, other pens as the outline Qt strokes them to; solid and hatched brushes as the DC's
// brushes, a texture brush that is not turned or sheared as the DC's pattern brush (its tile at
// the device's resolution, in place as the painter tiles it; other brushes fill with their
// colour); pictures through StretchDIBits. The darkening composition modes (Darken, Multiply)
// draw with the DC's mask mix, which is what they are on black and white ink; every other mode
// draws as SourceOver.
#include <QPaintDevice>
#include <QPaintEngine>
#include <memory>

#include "platformgdi/printer_dc.h"

namespace platform::gdi::qt {

class PrinterPaintEngine;

class PrinterPaintDevice : public QPaintDevice {
 public:
  explicit PrinterPaintDevice(PrinterDc& dc);
  ~PrinterPaintDevice() override;
  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  PrinterDc& dc_;
  std::unique_ptr<PrinterPaintEngine> engine_;
};

}  // namespace platform::gdi::qt
