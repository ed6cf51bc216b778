#pragma once

// The one instance of a modeless window: Open makes it when there is none and brings it to the
// front otherwise. The window is deleted when it closes (OK, Cancel and Escape included), and the
// next Open makes a new one. Once closed for good (the program ends), Open makes nothing. The
// holder deletes the window it still has when it goes.
#include <QDialog>
#include <QPointer>
#include <functional>

namespace Watchpost::UI {

template <class Window>
class SingletonWnd {
 public:
  // The window, made by `make` when there is none; nullptr once closed for good.
  Window* Open(const std::function<Window*()>& make) {
    if (closed_) return nullptr;
    if (window_ == nullptr) {
      window_ = make();
      window_->setAttribute(Qt::WA_DeleteOnClose);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    return window_;
  }
  ~SingletonWnd() { delete window_.data(); }

  // The open window, or nullptr.
  Window* Get() const { return closed_ ? nullptr : window_.data(); }

  // Deletes the window at once. While a modal window runs inside it (a box or dialog it opened,
  // whose loop and caller are still on the stack), that modal is cancelled and the window hidden
  // and deleted once control is back in the event loop: deleting it now would delete the modal and
  // its caller's objects under them.
  void CloseForGood() {
    closed_ = true;
    if (window_ == nullptr) return;
    if (!CancelModalsInside(*window_)) {
      delete window_.data();
      return;
    }
    window_->hide();
    window_->deleteLater();
  }

 private:
  // Cancels the modal dialogs shown inside `window`; false when there is none.
  static bool CancelModalsInside(QWidget& window) {
    bool any = false;
    for (QDialog* dialog : window.findChildren<QDialog*>()) {
      if (!dialog->isVisible() || !dialog->isModal()) continue;
      any = true;
      dialog->reject();
    }
    return any;
  }

  QPointer<Window> window_;
  bool closed_ = false;
};

}  // namespace Watchpost::UI
