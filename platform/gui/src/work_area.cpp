/*
 * Moves a window so that its frame sits in the bottom right corner of the screen's available area.
 */
#include "platform/work_area.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform::gui {

void MoveToWorkAreaCorner(QWidget& window) {
  QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window.frameGeometry();
  // QRect::right() is left + width - 1, hence the + 1: an area 1920 wide from 0 and a frame of 300
  // give x = 1620.
  window.move(area.right() + 1 - frame.width(), area.bottom() + 1 - frame.height());
}

}  // namespace platform::gui
