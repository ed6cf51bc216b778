#pragma once

// The installer's frame: borderless, 800 x 600, centred on the screen; it shows one page at a
// time and is moved by dragging that page.
#include <QWidget>

namespace rollout {

class CMainFrame : public QWidget {
 public:
  CMainFrame();

  QWidget* GetActiveView() const { return activeView_; }
  void SetActiveView(QWidget* view);
  // The page on show fills the client area.
  void RecalcLayout();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* activeView_ = nullptr;
};

}  // namespace rollout
