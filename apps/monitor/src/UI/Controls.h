#pragma once

// Controls of the entry dialogs made in code: each named by its control id, placed in dialog units
// of its parent, its text the localized text of a number. Labels show their text as it stands.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "MonitoredEntry/Entry.h"
#include "System/SystemError.h"
#include "UI/Strings.h"
#include "platform/dialog_units.h"
#include "platform/types.h"

namespace Watchpost::UI::Controls {

inline QString Text(UINT id) { return QString::fromStdU16String(LoadLrcString(id)); }

template <class W>
W* Make(QWidget& parent, const char* name, int x, int y, int width, int height) {
  auto* control = new W(&parent);
  control->setObjectName(name);
  platform::gui::PlaceByDialogUnits(*control, x, y, width, height);
  return control;
}

inline QLabel* Label(QWidget& parent, const char* name, int x, int y, int width, int height, const QString& text) {
  auto* label = Make<QLabel>(parent, name, x, y, width, height);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

inline QLineEdit* Edit(QWidget& parent, const char* name, int x, int y, int width) {
  return Make<QLineEdit>(parent, name, x, y, width, 12);
}

inline QPushButton* Button(QWidget& parent, const char* name, int x, int y, int width, int height, UINT textId) {
  auto* button = Make<QPushButton>(parent, name, x, y, width, height);
  button->setText(Text(textId));
  button->setAutoDefault(false);
  return button;
}

inline QCheckBox* CheckBox(QWidget& parent, const char* name, int x, int y, int width, int height, UINT textId) {
  auto* box = Make<QCheckBox>(parent, name, x, y, width, height);
  box->setText(Text(textId));
  return box;
}

// A password the user fields take: ASCII, at most 28 characters.
inline bool IsValidPasswordText(const std::u16string& password) {
  return password.size() <= 28 && IsAsciiString(password);
}

// A page's call that needs its sheet or wizard, without one: SystemError.
[[noreturn]] inline void ThrowNoParentWindow() {
  constexpr DWORD kInvalidWindowHandle = 1400;  // ERROR_INVALID_WINDOW_HANDLE
  SetLastError(kInvalidWindowHandle);
  BOOST_THROW_EXCEPTION(SystemError());
}

}  // namespace Watchpost::UI::Controls
