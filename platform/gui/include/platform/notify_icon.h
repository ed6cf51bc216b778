#pragma once

// The notification-area icon of a tray program (Shell_NotifyIcon's add, modify the icon or the
// tip, delete), its mouse messages (left button up, left double click, right button up) and the
// icon added again after the shell restarted ("TaskbarCreated"). The icon shows through
// QSystemTrayIcon, the one place that talks to it; tests give a recording backend instead, which
// also plays the user's clicks. Tips are shown as given: each program cuts its own to what its
// shell record holds (TrayTip for a cut in bytes).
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
  virtual void SetIcon(const QIcon& icon) = 0;
  virtual void SetTip(const QString& tip) = 0;
  virtual void Remove() = 0;
};

// QSystemTrayIcon.
PLATFORM_API std::unique_ptr<TrayBackend> SystemTrayBackend();

// Keeps what was asked of it, one line a call ("add <tip>", "icon", "tip <tip>", "remove"), and
// the icon last given; plays mouse messages to the icon it holds.
class PLATFORM_API RecordingTrayBackend : public TrayBackend {
 public:
  bool Add(const QIcon& icon, const QString& tip, std::function<void(TrayMouse)> onMouse) override;
  void SetIcon(const QIcon& icon) override;
  void SetTip(const QString& tip) override;
  void Remove() override;
  // Sends a mouse message as the shell would; false while no icon is shown.
  bool Click(TrayMouse mouse);
  bool Shown() const { return static_cast<bool>(onMouse_); }

  std::vector<std::string> calls;
  QIcon icon;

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

  bool Add(const QIcon& icon, const QString& tip);
  // Each kept for the next add, and shown at once while the icon is added.
  void SetIcon(const QIcon& icon);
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

// A tip cut to at most 127 bytes of UTF-8 at a character's start, as a shell field in bytes holds it.
PLATFORM_API QString TrayTip(const QString& tip);

}  // namespace platform::gui
