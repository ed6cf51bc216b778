/*
 * Places buttons and icons on a page and gives them their colours, bitmaps and size.
 */
#include "rollout_ui/installer_buttons.h"

namespace rollout {
namespace {

// The id becomes the object name, so 5016 is named "5016". A null page or an id of 0 is refused
// before the control is changed.
bool JoinPage(QWidget& control, int id, QWidget* page) {
  if (page == nullptr || id == 0) return false;
  control.setParent(page);
  control.setObjectName(QString::number(id));
  return true;
}

}  // namespace

bool CInstallerBaseButton::Attach(int id, QWidget* page) {
  if (!JoinPage(*this, id, page)) return false;
  SetPushedCaptionColor(0x0000FFFF);
  SetCaptionColor(0x00000000);
  SetTransparentColor(kInstallerColorKey);
  LoadBitmaps(normal_, selected_, focus_);
  SizeToContent();
  return true;
}

bool CInstallerBlueButton::Attach(int id, QWidget* page) {
  if (!CInstallerBaseButton::Attach(id, page)) return false;
  // Must follow the base call, which sets the caption to black.
  SetCaptionColor(0x00FFFFFF);
  return true;
}

bool CInstallerIcon::Attach(int id, QWidget* page) {
  if (!JoinPage(*this, id, page)) return false;
  SetTransparentColor(kInstallerColorKey);
  LoadBitmaps(30051);
  SizeToContent();
  setEnabled(false);
  return true;
}

}  // namespace rollout
