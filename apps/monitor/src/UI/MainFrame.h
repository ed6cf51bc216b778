#pragma once

// The device monitor's main window in normal mode, never shown: it owns the entry database for
// the life of the program, runs the monitoring core, keeps the tray icon and its menu, opens the
// three modeless windows (entry manager, event log viewer, About), saves data.dat on a timer and
// at the end, and answers the other processes of the program on its instance channel.
//
// Construction takes the application lock (ApplicationBusy, after asking the running instance
// to come forward, when another holds it), loads config.dat and publishes it, then creates:
// tray icon, data.dat (message 113 and an empty database when it cannot be read), the managers
// started through the core, the entry manager and event monitor manager published, the save
// timer (a periodic save that fails shows message 116 at once). The close handling (Exit, a close request, the
// session's end, SIGTERM) runs once: timer off, windows closed for good, monitoring stopped, data.dat saved (message
// 116 and exit code 30 when that fails), tray icon removed, channel deaf, lock released, the event loop ended.
#include <QWidget>
#include <functional>
#include <memory>

#include "Monitor/Core.h"
#include "UI/View.h"
#include "bramble/exception.h"
#include "platform/notify_icon.h"
#include "platform/single_instance.h"

namespace Watchpost {

// The application lock is held by another process (that one has been asked to come forward).
class ApplicationBusy : public bramble::domain_error {};

}  // namespace Watchpost

namespace Watchpost::UI {

class PopupMenu;
class SystemTrayIcon;

class MainFrame : public View<QWidget> {
 public:
  struct Host {
    platform::NamedLock& lock;
    // Sets the program's exit code (30 when the final save fails).
    std::function<void(int)> setExitCode;
    Monitor::CoreOptions coreOptions{};
    // The signal receiver; the process-wide one when null.
    Monitor::EventSignalReceiver* receiver = nullptr;
    // Where the tray icon shows; the system tray when empty.
    std::function<std::unique_ptr<platform::gui::TrayBackend>()> trayBackend{};
  };

  explicit MainFrame(Host host);
  ~MainFrame() override;

  // A menu command (the numbers of Resources.h, the login commands of PopupMenu).
  void OnCommand(UINT command);
  // The tray icon's mouse messages: the double click (or the only click the desktop reports) and
  // the right button.
  void OnTrayActivated(platform::gui::TrayMouse mouse);
  // An activate request: the open dialog comes forward, else the event log viewer opens.
  void OnActivate();
  void OpenEventLogViewer();
  void CloseHandling();
  // The close handling has run: the program ends (also when it ran while the frame was made).
  bool IsClosed() const;

  SystemTrayIcon& GetTrayIcon();
  PopupMenu& GetPopupMenu();
  Monitor::Core& GetCore();
  // The open modeless windows, each or nullptr.
  QWidget* GetEntryManagerDlg() const;
  QWidget* GetEventLogDlg() const;
  QWidget* GetAboutDlg() const;

 protected:
  void OnUpdate() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::UI
