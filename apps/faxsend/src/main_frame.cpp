/*
 * Frames the send view in a window of fixed size and decides when it may close. EnableClose sets
 * the flag that both closeEvent and the system menu follow, and a close that comes before the job
 * was answered sends a cancel over the service pipe.
 */
#include "telesend/main_frame.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>

#include "about_dlg.h"
#include "telesend/debug_log.h"
#include "telesend/resources.h"
#include "telesend/service_pipe.h"
#include "telesend/telesend_app.h"
#include "telesend/telesend_view.h"

namespace telesend {

CMainFrame::CMainFrame(CTelesendApp& app) : app_(app) {
  setObjectName("CMainFrame");
  // An accepted close makes Qt delete the window later from the event loop, so it has to be
  // created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  // Caption, system menu and minimize box: no maximize box, no sizing border, no menu bar.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  SetView(new CTelesendView(app, this));
  WriteFuncLog("CMainFrame::PreCreateWindow", "TRUE\n");
}

// The view's worker steps on the window: it ends before the window goes.
CMainFrame::~CMainFrame() {
  // This body runs before QWidget deletes its children, so the view can still be found and joined.
  if (auto* view = findChild<CTelesendView*>()) view->JoinWorker();
}

void CMainFrame::SetView(QWidget* view) {
  setCentralWidget(view);
  // The view must have its final size by now; CTelesendView fixes its own in its constructor.
  setFixedSize(view->size());
}

QMenu* CMainFrame::SystemMenu() {
  if (systemMenu_ == nullptr) {
    systemMenu_ = new QMenu(this);
    systemMenu_->setObjectName("SystemMenu");
    systemMenu_->addSeparator();
    QAction* about = systemMenu_->addAction(QString::fromStdU16String(app_.Texts().Text(2120)));
    about->setObjectName("IDM_ABOUTBOX");
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(resources::IDM_ABOUTBOX); });
    systemMenu_->addSeparator();
    QAction* close = systemMenu_->addAction("Close");
    close->setObjectName("SC_CLOSE");
    connect(close, &QAction::triggered, this, &QWidget::close);
  }
  // The menu is built once and reused, so the Close entry is brought up to date at each call.
  systemMenu_->findChild<QAction*>("SC_CLOSE")->setEnabled(closeEnabled_);
  return systemMenu_;
}

void CMainFrame::OnSysCommand(int command) {
  if (command != resources::IDM_ABOUTBOX) return;
  CAboutDlg about(app_.Texts(), this);
  about.exec();
}

void CMainFrame::EnableClose(bool enabled) { closeEnabled_ = enabled; }

void CMainFrame::contextMenuEvent(QContextMenuEvent* event) { SystemMenu()->popup(event->globalPos()); }

void CMainFrame::closeEvent(QCloseEvent* event) {
  // The view turns closing off while its worker starts up; a close in that time is dropped, not
  // postponed.
  if (!closeEnabled_) {
    event->ignore();
    return;
  }
  WriteFuncLog("CMainFrame::OnClose", "Start\n");
  // The result is not looked at: the window closes even if the cancel cannot be written.
  if (!answered_) SendCancel(app_.ServerName(), app_.GetPipeNameLocalID(), app_.StartedBy(), app_.GetClock());
  event->accept();
  WriteFuncLog("CMainFrame::OnClose", "Close!\n");
}

}  // namespace telesend
