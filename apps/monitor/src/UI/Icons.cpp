/*
 * Maps resource numbers to icons: the main icon comes from the current Qt style, while the others
 * are envelopes drawn at run time that differ only in colour and size.
 */
#include "UI/Icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "System/SystemError.h"
#include "UI/Resources.h"

namespace Watchpost::UI {
namespace {

// A letter in an envelope-like frame, coloured for unread and grey for read.
QIcon Envelope(const QColor& colour, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Leaves a fifth of the height free above and below: at size 16 the body is 14 wide and 9.6
  // high, starting at (1, 3.2). The two lines from its upper corners meet at its centre (8, 8) and
  // form the flap.
  const QRectF body(1, size * 0.2, size - 2, size * 0.6);
  painter.setPen(QPen(colour.darker(160), 1));
  painter.setBrush(colour);
  painter.drawRect(body);
  painter.drawLine(body.topLeft(), body.center());
  painter.drawLine(body.topRight(), body.center());
  return QIcon(pixmap);
}

}  // namespace

QIcon LoadIconResource(UINT id) {
  using namespace resources;
  switch (id) {
    case IDR_MAINFRAME:
      return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    case IDI_UNREAD_HEADER:
      return Envelope(QColor(255, 255, 255), 16);
    case IDI_UNREAD:
      return Envelope(QColor(255, 200, 40), 16);
    case IDI_ATTENTION:
      return Envelope(QColor(230, 40, 40), 16);
    case IDI_READ:
      return Envelope(QColor(190, 190, 190), 16);
    case IDI_EVENTS_UNREAD:
      return Envelope(QColor(255, 200, 40), 32);
    case IDI_EVENTS_READ:
      return Envelope(QColor(190, 190, 190), 32);
    default:
      // Set just before the throw because SystemError takes no code here.
      SetLastError(1813);  // ERROR_RESOURCE_TYPE_NOT_FOUND
      BOOST_THROW_EXCEPTION(SystemError());
  }
}

}  // namespace Watchpost::UI
