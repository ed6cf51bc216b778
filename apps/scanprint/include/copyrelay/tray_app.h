#pragma once

// Copyrelay's widgets: the application object with its start-up (one instance, texts, profile,
// Temp folder, margin unit), the hidden tray window around CTrayWnd with its notification-area
// icon, menu, folder passes and timer 2, and the print error dialog.
#include <QDialog>
#include <QMenu>
#include <QObject>
#include <QTimer>
#include <memory>

#include "copyrelay/tray_window.h"
#include "platform/clock.h"
#include "platform/notify_icon.h"
#include "platform/single_instance.h"

namespace copyrelay {

inline constexpr int kPrintErrorSeconds = 10;

// "Print error": Retry (true) or Cancel; after 10 s of the clock it ends as Cancel.
class CPrintErrorDlg : public QDialog {
 public:
  explicit CPrintErrorDlg(platform::Clock& clock = platform::SystemClock());
  // Shows the dialog modal; true for Retry.
  bool Ask();
  // Timer 1, for those who wait for its next look at the clock.
  const QTimer& Timer() const { return tick_; }

 private:
  platform::Clock& clock_;
  std::chrono::steady_clock::time_point deadline_;
  QTimer tick_;
};

class CTrayWindow : public TrayHost {
 public:
  CTrayWindow(PrintContext& context, std::string localAddress, std::unique_ptr<platform::gui::TrayBackend> backend,
              platform::Clock& clock);
  ~CTrayWindow() override;  // removes the icon, stops every watch

  // Adds the icon, reads the device's list (the connection flag) and cleans Temp up once.
  void Start();
  bool Connected() const { return connected_; }
  CTrayWnd& Core() { return *core_; }
  platform::gui::NotifyIcon& Icon() { return icon_; }
  QMenu& Menu() { return menu_; }
  // The Exit command: the window goes and the application's loop ends.
  void Exit();
  // The Configuration command: opens the sheet modeless, once.
  void Configure();
  QDialog* Sheet() { return sheet_; }
  // The Version command: opens the version box modeless, once.
  void ShowVersion();
  QDialog* VersionBox() { return versionBox_; }

  // Timer 2, for those who wait for its next look at the clock.
  const QTimer& PageTimer() const { return pageTimer_; }

  void PostProcessFolder(int slot) override;
  void SetPageTimer(std::chrono::milliseconds delay) override;
  void KillPageTimer() override;
  void ShowWarning(UINT id) override;

 private:
  void OnMouse(platform::gui::TrayMouse mouse);

  PrintContext& context_;
  platform::Clock& clock_;
  std::chrono::steady_clock::time_point pageDeadline_;
  QObject guard_;  // posted passes are dropped once the window is gone
  platform::gui::NotifyIcon icon_;
  QMenu menu_;
  QAction* configuration_ = nullptr;
  QDialog* sheet_ = nullptr;
  QAction* version_ = nullptr;
  QDialog* versionBox_ = nullptr;
  QTimer pageTimer_;
  std::unique_ptr<CTrayWnd> core_;
  bool connected_ = false;
};

class CCopyrelayApp {
 public:
  explicit CCopyrelayApp(platform::Clock& clock = platform::SystemClock()) : clock_(clock) {}
  ~CCopyrelayApp();  // ExitInstance: the window, the lock, the language file

  // Start-up for the program at `programPath`; false ends the program silently (another
  // instance runs).
  bool InitInstance(const std::filesystem::path& programPath,
                    std::unique_ptr<platform::gui::TrayBackend> backend = nullptr);
  CTrayWindow* TrayWindow() { return tray_.get(); }
  const PrintContext& Context() const { return context_; }

 private:
  platform::Clock& clock_;
  std::unique_ptr<platform::NamedLock> mutex_;
  std::unique_ptr<Profile> profile_;
  PrintContext context_;
  std::unique_ptr<CTrayWindow> tray_;
};

}  // namespace copyrelay
