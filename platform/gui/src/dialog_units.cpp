#include "platform/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

namespace platform::gui {

QRect DialogUnitRect(const QWidget& dialog, int x, int y, int width, int height) {
  const QFontMetrics metrics(dialog.font());
  const int baseX = metrics.averageCharWidth();
  const int baseY = metrics.height();
  return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}

void PlaceByDialogUnits(QWidget& control, int x, int y, int width, int height) {
  control.setGeometry(DialogUnitRect(*control.parentWidget(), x, y, width, height));
}

}  // namespace platform::gui
