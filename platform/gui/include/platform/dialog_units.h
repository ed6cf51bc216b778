#pragma once

// Dialog units, as dialog templates place their controls: a horizontal unit is a quarter of the
// average character width of the dialog's font, a vertical one an eighth of its height; pixels
// are rounded to the nearest whole one, as Windows rounds them.
#include <QRect>

#include "platform/export.h"

class QWidget;

namespace platform::gui {

// The rectangle of `dialog`'s units in pixels.
PLATFORM_API QRect DialogUnitRect(const QWidget& dialog, int x, int y, int width, int height);

// Sets `control`'s geometry from units of its parent, the dialog.
PLATFORM_API void PlaceByDialogUnits(QWidget& control, int x, int y, int width, int height);

}  // namespace platform::gui
