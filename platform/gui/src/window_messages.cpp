/*
 * Carries out Win32 window and dialog calls on Qt widgets. A window handle is a widget's address,
 * and functions given one look it up with LiveWidget before touching the widget. Messages go to
 * widgets that also implement MessageWindow, and window longs live in dynamic properties of the
 * widget. DialogBoxParamW runs a dialog modally around its procedure, and EndDialog ends that run
 * with a result.
 */
#include "platform/window_messages.h"

#include <QApplication>
#include <QDialog>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "platform/dialog_table.h"
#include "platform/gui_thread.h"
#include "platform/message_box_window.h"

namespace platform {
namespace gui {

MessageWindow::~MessageWindow() = default;

}  // namespace gui

namespace {

const char* PropertyOf(int index) {
  if (index == DWLP_USER) return "platform.DWLP_USER";
  if (index == DWLP_MSGRESULT) return "platform.DWLP_MSGRESULT";
  return nullptr;
}

}  // namespace

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A cross-cast from QWidget to an unrelated base: it gives null, and so the answer 0, for a
  // widget that doesn't implement MessageWindow.
  auto* target = dynamic_cast<gui::MessageWindow*>(gui::LiveWidget(window));
  return target != nullptr ? target->WindowMessage(message, wParam, lParam) : 0;
}

HWND GetParent(HWND window) {
  QWidget* widget = gui::LiveWidget(window);
  if (widget == nullptr) return nullptr;
  // Plain widgets in between are skipped in favour of the nearest MessageWindow ancestor. Without
  // one, the direct parent is the answer.
  for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
    if (dynamic_cast<gui::MessageWindow*>(up) != nullptr) return up;
  return widget->parentWidget();
}

HWND GetActiveWindow() {
  if (!gui::OnGuiThread()) return nullptr;
  return static_cast<HWND>(QApplication::activeWindow());
}

int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
  QWidget* widget = gui::LiveWidget(window);
  if (widget == nullptr || text == nullptr || maxCount < 1) return 0;
  const QString title = widget->windowTitle();
  // One place is kept for the terminator: the title "Pagemill" with a maxCount of 5 gives "Page"
  // and returns 4.
  const int count = std::min(static_cast<int>(title.size()), maxCount - 1);
  std::copy_n(reinterpret_cast<const WCHAR*>(title.utf16()), count, text);
  text[count] = 0;
  return count;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  QWidget* widget = gui::LiveWidget(window);
  const char* name = PropertyOf(index);
  if (widget == nullptr || name == nullptr) return 0;
  // A property not set yet reads as 0.
  const LONG_PTR previous = widget->property(name).value<qlonglong>();
  widget->setProperty(name, QVariant::fromValue<qlonglong>(value));
  return previous;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  QWidget* widget = gui::LiveWidget(window);
  const char* name = PropertyOf(index);
  if (widget == nullptr || name == nullptr) return 0;
  return widget->property(name).value<qlonglong>();
}

INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam) {
  // Only numeric resource ids carried in the pointer are accepted; a value above 0xFFFF is a real
  // string pointer and fails with -1.
  const auto id = reinterpret_cast<ULONG_PTR>(templateName);
  if (procedure == nullptr || id == 0 || id > 0xFFFF || !gui::OnGuiThread()) return -1;
  std::unique_ptr<QWidget> widget(gui::CreateDialogFromTemplate(module, static_cast<UINT>(id), gui::LiveWidget(owner)));
  auto* dialog = qobject_cast<QDialog*>(widget.get());
  if (dialog == nullptr) return -1;
  dialog->setWindowModality(Qt::ApplicationModal);
  // Sent before exec shows the dialog, so the procedure can fill the controls first.
  procedure(static_cast<HWND>(dialog), WM_INITDIALOG, 0, initParam);
  const int result = dialog->exec();
  // The dialog still exists here, so the procedure can read its controls; the unique_ptr deletes
  // it on return.
  procedure(static_cast<HWND>(dialog), WM_DESTROY, 0, 0);
  return result;
}

BOOL EndDialog(HWND window, INT_PTR result) {
  auto* dialog = qobject_cast<QDialog*>(gui::LiveWidget(window));
  if (dialog == nullptr) return FALSE;
  dialog->done(static_cast<int>(result));
  return TRUE;
}

}  // namespace platform
