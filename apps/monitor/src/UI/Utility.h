#pragma once

// Window and dialog utilities of the device monitor's windows. Controls are found by their
// objectName, the control's id ("1014", "IDOK"); failures throw Watchpost::SystemError
// with the Windows error of the failed lookup.
#include <QWidget>
#include <string>
#include <vector>

#include "RSS/EventTime.h"
#include "System/SystemError.h"
#include "platform/types.h"

namespace Watchpost::UI {

namespace detail {
[[noreturn]] void ThrowControlNotFound();
}

// The child control `name` of `window` as a T; never null: SystemError (ERROR_CONTROL_ID_NOT_FOUND)
// when the window has no such child of that class.
template <class T>
T& GetDlgItem(const QWidget& window, const char* name) {
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  if (control == nullptr) detail::ThrowControlNotFound();
  return *control;
}

// The text of a label, button, group box or edit field.
void SetControlText(QWidget& control, const QString& text);
// Sets the control's text to localized text `textId`.
void SetDlgItemLrcText(const QWidget& window, const char* name, UINT textId);

// The window's icon: the program's icon (128).
void SetWindowIcon(QWidget& window);

// The numbers of a comma-separated string table text (empty pieces skipped); a piece that is not
// an integer throws boost::bad_lexical_cast.
std::vector<int> LoadColumnWidths(UINT textId);

// Moves the window, keeping its size, so that its frame's bottom-right corner is that of its
// screen's available area (the desktop without its panels).
void MoveToWorkAreaCorner(QWidget& window);
// Moves `control`, keeping its size, so that its centre is that of `other` (both taken on the
// screen), in the coordinates of `parent`.
void CenterOverWindow(QWidget& control, const QWidget& other, const QWidget& parent);

// "Y/MM/DD hh:mm:ss", or "Y/MM/DD hh:mm" for a time without seconds.
std::u16string FormatEventTime(const RSS::EventTime& time);

// The wait cursor for a scope.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace Watchpost::UI
