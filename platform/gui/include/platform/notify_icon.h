#pragma once

// The notification-area icon of a tray program (Shell_NotifyIcon's add, modify the tip, delete),
// its mouse messages (left button up, left double click, right button up) and the icon added
// again after the shell restarted ("TaskbarCreated"). The icon shows through QSystemTrayIcon;
// tests give a recording backend instead, which also plays the user's clicks.
#include <QIcon>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/export.h"

namespace platform::gui {

enum class TrayMouse { LeftUp, LeftDoubleClick, RightUp };

// Where the icon shows. `Add` answers false when there is no notification area.
class PLATFORM_API TrayBackend {
 public:
  virtual ~TrayBackend();
  virtual bool Add(const QIcon& icon, const QString& tip, std::function<void(TrayMouse)> onMouse) = 0;
  virtual void SetTip(const QString& tip) = 0;
  virtual void Remove() = 0;
};

// QSystemTrayIcon.
PLATFORM_API std::unique_ptr<TrayBackend> SystemTrayBackend();

// Keeps what was asked of it, one line a call ("add <tip>", "tip <tip>", "remove"), and plays
// mouse messages to the icon it holds.
class PLATFORM_API RecordingTrayBackend : public TrayBackend {
 public:
  bool Add(const QIcon& icon, const QString& tip, std::function<void(TrayMouse)> onMouse) override;
  void SetTip(const QString& tip) override;
  void Remove() override;
  // Sends a mouse message as the shell would; false while no icon is shown.
  bool Click(TrayMouse mouse);
  bool Shown() const { return static_cast<bool>(onMouse_); }

  std::vector<std::string> calls;

 private:
  std::function<void(TrayMouse)> onMouse_;
};

class PLATFORM_API NotifyIcon {
 public:
  // `onMouse` gets every mouse message on the icon; `backend` null: the system tray.
  explicit NotifyIcon(std::function<void(TrayMouse)> onMouse, std::unique_ptr<TrayBackend> backend = nullptr);
  ~NotifyIcon();  // removes the icon
  NotifyIcon(const NotifyIcon&) = delete;
  NotifyIcon& operator=(const NotifyIcon&) = delete;

  // The tip is cut to 127 bytes of UTF-8 at a character's start, as the shell's field holds it.
  bool Add(const QIcon& icon, const QString& tip);
  void SetTip(const QString& tip);
  void Remove();
  bool Added() const { return added_; }
  // The shell restarted: the icon that was shown is added again.
  void ShellRestarted();
  TrayBackend& Backend() { return *backend_; }

 private:
  std::function<void(TrayMouse)> onMouse_;
  std::unique_ptr<TrayBackend> backend_;
  QIcon icon_;
  QString tip_;
  bool added_ = false;
};

// A tip as the shell keeps it: at most 127 bytes of UTF-8.
PLATFORM_API QString TrayTip(const QString& tip);

}  // namespace platform::gui
