#pragma once

// Places a control by dialog units, as a dialog template does: a horizontal unit is a quarter of
// the font's average character width, a vertical one an eighth of its height.
#include <QFontMetrics>
#include <QRect>
#include <QWidget>

inline QRect DialogUnitRect(const QWidget& dialog, int x, int y, int width, int height) {
  const QFontMetrics metrics(dialog.font());
  const int baseX = metrics.averageCharWidth();
  const int baseY = metrics.height();
  return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}

inline void PlaceByDialogUnits(QWidget& control, int x, int y, int width, int height) {
  control.setGeometry(DialogUnitRect(*control.parentWidget(), x, y, width, height));
}
