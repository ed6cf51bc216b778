/*
 * Paints a view's page either onto a printer queue or into a preview image. Both paths share
 * PrintTransform and the same PaintPage call, so they differ in target and resolution, not in
 * layout.
 */
#include "leafwright/page_printing.h"

#include <QPainter>

#include "leafwright/draw_view.h"
#include "platformgdi/printer_dc.h"
#include "platformgdi_qt/printer_paint_device.h"

namespace leafwright {

// Flips y and moves the centred origin to the corner. With dpi at twice kPrintUnitsPerInch and a
// width of 1728, x = -864 lands on 0 and x = 864 on 3456.
QTransform PrintTransform(int pageWidth, int pageHeight, int dpiX, int dpiY) {
  const double sx = double(dpiX) / kPrintUnitsPerInch, sy = double(dpiY) / kPrintUnitsPerInch;
  // The window origin (-(w/2), h/2) is the paper's top-left corner.
  return QTransform(sx, 0, 0, -sy, (pageWidth / 2) * sx, (pageHeight / 2) * sy);
}

bool PrintPage(CDrawView& view, const std::u16string& queue, const DEVMODEW* devmode) {
  view.CloseTextEditors();
  CDrawDoc& doc = view.GetDocument();
  try {
    platform::gdi::PrinterDc dc(queue, devmode);
    dc.StartDoc(u" ");
    dc.StartPage();
    {
      // The inner scope destroys the painter, then the device, before EndPage closes the page they
      // draw on.
      platform::gdi::qt::PrinterPaintDevice device(dc);
      QPainter painter(&device);
      painter.setTransform(PrintTransform(doc.PageWidth(), doc.PageHeight(), dc.DeviceCaps(platform::gdi::LOGPIXELSX),
                                          dc.DeviceCaps(platform::gdi::LOGPIXELSY)));
      view.PaintPage(painter, true);
    }
    dc.EndPage();
    dc.EndDoc();
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

QImage PreviewImage(CDrawView& view, int dpi) {
  CDrawDoc& doc = view.GetDocument();
  // Multiplying before dividing keeps the fraction until the final truncation.
  const int width = doc.PageWidth() * dpi / kPrintUnitsPerInch, height = doc.PageHeight() * dpi / kPrintUnitsPerInch;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setTransform(PrintTransform(doc.PageWidth(), doc.PageHeight(), dpi, dpi));
  view.PaintPage(painter, true);
  return image;
}

}  // namespace leafwright
