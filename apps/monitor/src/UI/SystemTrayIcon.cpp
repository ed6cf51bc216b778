/*
 * Switches a tray icon between two pictures and tracks whether it is shown; while it is not,
 * Change and Remove do nothing. Initialize belongs before Show, which passes on the tip stored
 * there.
 */
#include "UI/SystemTrayIcon.h"

#include "UI/Icons.h"
#include "UI/Resources.h"
#include "UI/Strings.h"

namespace Watchpost::UI {

SystemTrayIcon::SystemTrayIcon(std::unique_ptr<platform::gui::TrayBackend> backend)
    : normal_(LoadIconResource(resources::IDR_MAINFRAME)),
      attention_(LoadIconResource(resources::IDI_ATTENTION)),
      icon_(
          [this](platform::gui::TrayMouse mouse) {
            // The handler is looked up at each message, so it can be set after construction;
            // messages arriving earlier are dropped.
            if (onMouse_) onMouse_(mouse);
          },
          std::move(backend)) {}

SystemTrayIcon::~SystemTrayIcon() { Remove(); }

void SystemTrayIcon::Initialize(std::function<void(platform::gui::TrayMouse)> onMouse) {
  tip_ = QString::fromStdU16String(LoadLrcString(resources::AFX_IDS_APP_TITLE)).left(kMaxTip);
  onMouse_ = std::move(onMouse);
}

void SystemTrayIcon::Show(StatusTag status) {
  status_ = status;
  icon_.Add(status == kAttention ? attention_ : normal_, tip_);
  shown_ = true;
}

void SystemTrayIcon::Change(StatusTag status) {
  if (!shown_) return;
  status_ = status;
  icon_.SetIcon(status == kAttention ? attention_ : normal_);
}

void SystemTrayIcon::Remove() {
  if (!shown_) return;
  icon_.Remove();
  shown_ = false;
}

}  // namespace Watchpost::UI
