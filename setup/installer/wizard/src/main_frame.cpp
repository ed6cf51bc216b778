/*
 * A frameless 800 by 600 window that stretches its active view over its whole area, both when a
 * view is set and when the window is resized.
 */
#include "rollout_ui/main_frame.h"

#include <QScreen>

namespace rollout {

CMainFrame::CMainFrame() {
  setObjectName("CMainFrame");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  resize(800, 600);
  if (QScreen* screen = this->screen()) {
    const QRect desktop = screen->geometry();
    move((desktop.right() + 1 - 800) / 2, (desktop.bottom() + 1 - 600) / 2);
  }
}

void CMainFrame::SetActiveView(QWidget* view) {
  activeView_ = view;
  RecalcLayout();
}

void CMainFrame::RecalcLayout() {
  // Resizes can arrive while no view is set.
  if (activeView_ != nullptr) activeView_->setGeometry(rect());
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RecalcLayout();
}

}  // namespace rollout
