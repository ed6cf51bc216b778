#pragma once

// The one instance of a modeless window: Open makes it when there is none and brings it to the
// front otherwise. The window is deleted when it closes (OK, Cancel and Escape included), and the
// next Open makes a new one. Once closed for good (the program ends), Open makes nothing.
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
  Window* Get() const { return window_; }
  void CloseForGood() {
    closed_ = true;
    delete window_.data();
  }

 private:
  QPointer<Window> window_;
  bool closed_ = false;
};

}  // namespace Watchpost::UI
