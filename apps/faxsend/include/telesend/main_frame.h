#pragma once

// CMainFrame: the fax send window of dialog mode. Fixed size, minimize and close only, no menu
// bar; it holds the send view. Qt cannot add to the window manager's system menu, so the frame's
// own context menu carries its items: a separator and "About..." (command 100), then Close.
// Every close first tells the driver the job is cancelled on its service pipe (nothing is
// written when the pipe is not there) and then closes.
#include <QMainWindow>

class QMenu;

namespace telesend {

class CTelesendApp;

class CMainFrame : public QMainWindow {
 public:
  explicit CMainFrame(CTelesendApp& app);

  // The form view that fills the frame; the frame takes its size.
  void SetView(QWidget* view);
  // The system menu's commands: resources::IDM_ABOUTBOX shows the About box.
  void OnSysCommand(int command);
  // The worker of the device data turns Close off while it runs.
  void EnableClose(bool enabled);
  // The context menu standing in for the system menu (built when shown).
  QMenu* SystemMenu();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CTelesendApp& app_;
  bool closeEnabled_ = true;
  QMenu* systemMenu_ = nullptr;
};

}  // namespace telesend
