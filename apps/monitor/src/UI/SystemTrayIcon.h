#pragma once

// The notification-area icon of the device monitor: the program's icon (128) while nothing is
// unread, the attention icon (141) otherwise; its tip is the program's title. Where the desktop
// has no notification area (offscreen too) Show records the status and the program runs on
// without an icon; Qt adds the icon again by itself when the desktop's panel restarts.
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

#include "platform/notify_icon.h"
#include "platform/types.h"

namespace Watchpost::UI {

class SystemTrayIcon {
 public:
  enum StatusTag { kNormal = 0, kAttention = 1 };

  // The longest tip the notification area takes, in characters.
  static constexpr int kMaxTip = 127;

  // Loads both icons; Watchpost::SystemError when one is missing. `backend` null: the system tray.
  explicit SystemTrayIcon(std::unique_ptr<platform::gui::TrayBackend> backend = nullptr);
  ~SystemTrayIcon();  // removes the icon when shown
  SystemTrayIcon(const SystemTrayIcon&) = delete;
  SystemTrayIcon& operator=(const SystemTrayIcon&) = delete;

  // Sets the tip, the program's title cut to kMaxTip characters, and who gets the mouse messages.
  void Initialize(std::function<void(platform::gui::TrayMouse)> onMouse);
  void Show(StatusTag status);
  // Sets the status's icon when shown.
  void Change(StatusTag status);
  void Remove();

  bool IsShown() const { return shown_; }
  StatusTag GetStatus() const { return status_; }
  // The icon as the desktop is given it.
  platform::gui::NotifyIcon& GetIcon() { return icon_; }

 private:
  QIcon normal_;
  QIcon attention_;
  QString tip_;
  std::function<void(platform::gui::TrayMouse)> onMouse_;
  platform::gui::NotifyIcon icon_;
  StatusTag status_ = kNormal;
  bool shown_ = false;
};

}  // namespace Watchpost::UI
