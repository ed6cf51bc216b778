/*
 * Restricts an edit to digits and builds two arrow buttons whose clicks go through Step, which
 * rewrites the buddy's text. The buddy is not owned here.
 */
#include "UI/SpinButtonCtrl.h"

#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace Watchpost::UI {

void SetDigitsOnly(QLineEdit& edit) {
  edit.setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), &edit));
}

SpinButtonCtrl::SpinButtonCtrl(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const auto& [name, arrow, delta] : {std::tuple{"up", Qt::UpArrow, 1}, std::tuple{"down", Qt::DownArrow, -1}}) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus where it was, for instance in the edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, delta = delta] { Step(delta); });
  }
}

void SpinButtonCtrl::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
}

void SpinButtonCtrl::Step(int delta) {
  if (buddy_ == nullptr || !isEnabled()) return;
  bool number = false;
  const qlonglong current = buddy_->text().toLongLong(&number);
  // With the range 0 to 100, up from "250" gives 251, clamped to 100; an empty edit gives 0. The
  // clamp needs lower_ <= upper_.
  const qlonglong next = number ? current + delta : lower_;
  buddy_->setText(QString::number(std::clamp<qlonglong>(next, lower_, upper_)));
}

}  // namespace Watchpost::UI
