/*
 * Provides an IPv4 address entry made of four line edits and converts it to and from one DWORD,
 * with the first field in the highest byte. Typing a third digit or a dot moves the focus on, and
 * values above 255 are cut to 255 when a field is left.
 */
#include "rollout_ui/ip_address_ctrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace rollout {

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(0);
  // Three digits allow values up to 999, which is why Clamp is needed as well.
  auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) layout->addWidget(new QLabel(".", this));
    auto* field = new QLineEdit(this);
    field->setObjectName(QString("field%1").arg(i + 1));
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setValidator(digits);
    field->installEventFilter(this);
    layout->addWidget(field, 1);
    fields_[i] = field;
    // textEdited fires for user input but not for setText, so SetAddress does not move the focus.
    QObject::connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
      if (text.size() == 3 && i < 3) {
        Clamp(i);
        fields_[i + 1]->setFocus();
        fields_[i + 1]->selectAll();
      }
    });
  }
  setFocusProxy(fields_[0]);
}

void CIPAddressCtrl::Clamp(int index) {
  QLineEdit* field = fields_[index];
  if (!field->text().isEmpty() && field->text().toInt() > 255) field->setText("255");
}

// A field left or ended by a dot is clamped; filtering, unlike a connection, ends with the control.
bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    for (int i = 0; i < 4; ++i) {
      if (watched == fields_[i]) Clamp(i);
    }
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == ".") {
    for (int i = 0; i < 3; ++i) {
      // A dot in an empty field or in the last one does not advance; it goes on to the edit, whose
      // validator rejects it.
      if (watched != fields_[i] || fields_[i]->text().isEmpty()) continue;
      Clamp(i);
      fields_[i + 1]->setFocus();
      fields_[i + 1]->selectAll();
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void CIPAddressCtrl::SetAddress(DWORD address) {
  // The shifts are 24, 16, 8 and 0, so 0xC0A80001 shows as 192.168.0.1.
  for (int i = 0; i < 4; ++i) fields_[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

// Returns how many fields are filled, so a caller can tell a blank field from a typed 0. Fields
// "10", "", "" and "5" give 0x0A000005 and a count of 2.
int CIPAddressCtrl::GetAddress(DWORD& address) const {
  address = 0;
  int filled = 0;
  for (int i = 0; i < 4; ++i) {
    const QString text = fields_[i]->text();
    if (!text.isEmpty()) ++filled;
    // The limit is applied again because a field that still has the focus may not have been
    // clamped yet.
    address |= static_cast<DWORD>(std::min(text.toInt(), 255)) << (24 - 8 * i);
  }
  return filled;
}

void CIPAddressCtrl::ClearAddress() {
  for (QLineEdit* field : fields_) field->clear();
}

}  // namespace rollout
