#include "UI/SystemTrayIcon.h"

#include "UI/Icons.h"
#include "UI/Resources.h"
#include "UI/Strings.h"

namespace Watchpost::UI {

SystemTrayIcon::SystemTrayIcon()
    : normal_(LoadIconResource(resources::IDR_MAINFRAME)), attention_(LoadIconResource(resources::IDI_ATTENTION)) {}

SystemTrayIcon::~SystemTrayIcon() { Remove(); }

void SystemTrayIcon::Initialize() {
  icon_.setToolTip(QString::fromStdU16String(LoadLrcString(resources::AFX_IDS_APP_TITLE)).left(kMaxTip));
}

void SystemTrayIcon::Show(StatusTag status) {
  status_ = status;
  icon_.setIcon(status == kAttention ? attention_ : normal_);
  icon_.show();
  shown_ = true;
}

void SystemTrayIcon::Change(StatusTag status) {
  if (!shown_) return;
  status_ = status;
  icon_.setIcon(status == kAttention ? attention_ : normal_);
}

void SystemTrayIcon::Remove() {
  if (!shown_) return;
  icon_.hide();
  shown_ = false;
}

}  // namespace Watchpost::UI
