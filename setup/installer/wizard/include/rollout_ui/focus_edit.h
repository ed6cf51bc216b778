#pragma once

// A line edit that reports losing the focus, as the pages check or store a field when it is left.
#include <QLineEdit>
#include <functional>

namespace rollout {

class CFocusEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> onKillFocus;

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    if (onKillFocus) onKillFocus();
  }
};

}  // namespace rollout
