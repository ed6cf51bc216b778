#pragma once

// Window messages between a dialog procedure and the window that hosts it, in the Windows shape:
// an HWND names a live QWidget (its address). A widget that answers messages derives from
// `platform::gui::MessageWindow`; a dialog procedure's own widget keeps its DWLP_ values as
// properties. On the GUI thread only.
#include "platform/export.h"
#include "platform/types.h"
#include "platform/window_types.h"

namespace platform::gui {

// A window that answers messages sent to it (a property sheet answering its pages).
class PLATFORM_API MessageWindow {
 public:
  virtual ~MessageWindow();
  virtual LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

}  // namespace platform::gui

namespace platform {

// The message window's answer; 0 when the HWND names no live message window.
PLATFORM_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The nearest ancestor that answers messages (a page's sheet), else the parent widget; null
// without one.
PLATFORM_API HWND GetParent(HWND window);
// The calling thread's active top-level window: Qt's active window on the GUI thread; null on
// any other thread, without a QApplication or when no window is active.
PLATFORM_API HWND GetActiveWindow();
// The window's title, cut to maxCount - 1 characters and terminated; the characters copied, 0 for
// a dead handle, a null buffer or a maxCount below 1.
PLATFORM_API int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
// DWLP_USER and DWLP_MSGRESULT of a live widget; Set answers the value it replaces. 0 for a dead
// handle or another index.
PLATFORM_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
PLATFORM_API LONG_PTR GetWindowLongPtrW(HWND window, int index);

// A modal dialog of the module's dialog table (platform/dialog_table.h; the template's widget
// must be a QDialog): `procedure` gets WM_INITDIALOG with `initParam`, then the dialog runs until
// EndDialog; the result EndDialog gave, or -1 without such a template or without a GUI thread.
PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND owner, DLGPROC procedure,
                                     LPARAM initParam);
// Ends the modal dialog `dialog` with `result`; FALSE when it names no live dialog.
PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);

}  // namespace platform

using platform::DialogBoxParamW;
using platform::EndDialog;
using platform::GetActiveWindow;
using platform::GetParent;
using platform::GetWindowLongPtrW;
using platform::GetWindowTextW;
using platform::SendMessageW;
using platform::SetWindowLongPtrW;
