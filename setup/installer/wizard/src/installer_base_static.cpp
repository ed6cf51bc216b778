/*
 * Applies installer fonts to labels and wrapped controls, and tracks hovering on labels that were
 * given a hover cursor.
 */
#include "rollout_ui/installer_base_static.h"

#include <QGuiApplication>

#include "rollout_ui/resource_chain.h"

namespace rollout {

void CInstallerBaseStatic::SetFont(const LOGFONTW& font) { setFont(InstallerFont(font)); }

void CInstallerBaseStatic::SetHoverCursor(const QCursor& cursor) {
  hoverCursor_ = cursor;
  setCursor(cursor);
}

void CInstallerBaseStatic::enterEvent(QEnterEvent* event) {
  // Entering with the left button held does not start a hover, so dragging across the label leaves
  // it unchanged.
  if (hoverCursor_ && !hover_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    hover_ = true;
    update();
    OnMouseEnter();
  }
  QLabel::enterEvent(event);
}

void CInstallerBaseStatic::leaveEvent(QEvent* event) {
  // OnMouseLeave is paired with an accepted enter and runs while hover_ is still set.
  if (hover_) OnMouseLeave();
  hover_ = false;
  update();
  QLabel::leaveEvent(event);
}

void CInstallerBaseCtrl::SetFont(const LOGFONTW& font) { control_.setFont(InstallerFont(font)); }

}  // namespace rollout
