#include "platform/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

namespace platform::gui {
namespace {

// units * base / divisor rounded to the nearest pixel, halves away from zero, as Windows scales.
int Scale(int units, int base, int divisor) {
  const long long product = static_cast<long long>(units) * base;
  const long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

QRect DialogUnitRect(const QWidget& dialog, int x, int y, int width, int height) {
  const QFontMetrics metrics(dialog.font());
  const int baseX = metrics.averageCharWidth();
  const int baseY = metrics.height();
  return QRect(Scale(x, baseX, 4), Scale(y, baseY, 8), Scale(width, baseX, 4), Scale(height, baseY, 8));
}

void PlaceByDialogUnits(QWidget& control, int x, int y, int width, int height) {
  control.setGeometry(DialogUnitRect(*control.parentWidget(), x, y, width, height));
}

}  // namespace platform::gui
