#pragma once

// MessageBoxW and MessageBoxA: the hook of platform/message_box.h answers first; else a modal
// QMessageBox on the GUI thread (asked from any thread, which waits), with the type's buttons,
// icon and default button, owned by the live widget the HWND names. Without a QApplication the
// box is not shown and answers as unseen (`platform::UnseenAnswer`). A null caption is "Error",
// as on Windows.
#include "platform/export.h"
#include "platform/message_box.h"
#include "platform/types.h"

class QWidget;

namespace platform {

// The answer: IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES or IDNO.
PLATFORM_API int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);
// The same with texts in the ANSI code page.
PLATFORM_API int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace platform

using platform::MessageBoxA;
using platform::MessageBoxW;

using PFN_MessageBoxW = decltype(&MessageBoxW);
using PFN_MessageBoxA = decltype(&MessageBoxA);

namespace platform::gui {

// The widget an HWND names while that widget lives (a QWidget's address); null for any other
// value and without a QApplication. On the GUI thread only.
PLATFORM_API QWidget* LiveWidget(HWND handle);

}  // namespace platform::gui
