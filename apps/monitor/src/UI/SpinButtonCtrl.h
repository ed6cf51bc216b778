#pragma once

// Typed edit controls of the entry dialogs: a digits-only edit, and the up-down control beside it.
// The up-down steps its buddy's number within its range and writes it back in decimal without
// separators; the edit itself takes any run of digits, so a typed value may lie outside the range
// (the dialog's validity rules judge it).
#include <QLineEdit>
#include <QWidget>

namespace Watchpost::UI {

// Lets `edit` take digits only, as an edit with the number style does.
void SetDigitsOnly(QLineEdit& edit);

class SpinButtonCtrl : public QWidget {
 public:
  explicit SpinButtonCtrl(QWidget* parent = nullptr);

  void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
  QLineEdit* GetBuddy() const { return buddy_; }
  void SetRange(int lower, int upper);
  int GetLower() const { return lower_; }
  int GetUpper() const { return upper_; }

  // One step up (1) or down (-1) from the buddy's number (the lower bound when it holds none),
  // kept within the range.
  void Step(int delta);

 private:
  QLineEdit* buddy_ = nullptr;
  int lower_ = 0;
  int upper_ = 100;
};

}  // namespace Watchpost::UI
