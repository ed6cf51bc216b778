#pragma once

// Placing a top-level window on the desktop as Windows programs place their tray dialogs.
#include "platform/export.h"

class QWidget;

namespace platform::gui {

// Moves the window, keeping its size, so that its frame's bottom-right corner is that of its
// screen's available area (the desktop without its panels).
PLATFORM_API void MoveToWorkAreaCorner(QWidget& window);

}  // namespace platform::gui
