/*
 * Paints a two-pixel etched line through the middle of the widget: upright and without text when
 * the widget is taller than wide, otherwise level with the caption set into it.
 */
#include "leafwright/group_line.h"

#include <QPainter>

namespace leafwright {

void CGroupLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& colours = palette();
  const int w = width(), h = height();
  if (w < h) {
    painter.fillRect(QRect(w / 2 - 1, 0, 1, h), colours.color(QPalette::Dark));
    painter.fillRect(QRect(w / 2, 0, 1, h), colours.color(QPalette::Light));
    return;
  }
  painter.fillRect(QRect(0, h / 2 - 1, w, 1), colours.color(QPalette::Dark));
  painter.fillRect(QRect(0, h / 2, w, 1), colours.color(QPalette::Light));
  QString caption = text();
  if (caption.isEmpty()) return;
  const Qt::Alignment align = alignment();
  int flags = Qt::AlignVCenter;
  if (align & Qt::AlignHCenter) {
    // The spaces count in the rectangle painted over the line, so they leave a gap beside the
    // text.
    caption = "  " + caption + "  ";
    flags |= Qt::AlignHCenter;
  } else if (align & Qt::AlignRight) {
    caption = "  " + caption;
    flags |= Qt::AlignRight;
  } else {
    caption += "  ";
    flags |= Qt::AlignLeft;
  }
  flags |= Qt::TextShowMnemonic;
  // Measured with the same flags as the drawing below, so the filled gap lies under the caption.
  const QRect textRect = painter.fontMetrics().boundingRect(rect(), flags, caption);
  painter.fillRect(textRect, colours.color(QPalette::Button));
  painter.setPen(colours.color(QPalette::WindowText));
  painter.drawText(rect(), flags, caption);
}

}  // namespace leafwright
