#pragma once

// The data source's windows: the message boxes (through the platform's hook, a Qt box with a
// QApplication, otherwise unseen), the source dialog that MSG_ENABLEDS creates, and the
// application window it disables. Windows are Qt widgets; a window handle is a QWidget*.
#include <string>

#include "platform/message_box.h"
#include "platform/types.h"

namespace tavds {

// Shows a box with the text `id` (looked up with LoadLocalizedString) and the caption
// TWAIN/DriverName; the answer (IDOK, IDCANCEL, IDRETRY).
int ShowTextBox(HWND owner, UINT id, UINT type);
// The same with a text of its own.
int ShowBox(HWND owner, const std::string& text, UINT type);

// The source dialog (resource 10015); nullptr when it cannot be created (no QApplication).
HWND CreateSourceDialog();
void ShowSourceDialog(HWND dialog);
void DestroySourceDialog(HWND dialog);
// Whether the Qt event of a TW_QTEVENT is for the dialog or one of its children.
bool IsDialogMessage(HWND dialog, const void* qtEvent);

// EnableWindow of the application's window; ignored for a handle that is no live widget.
void EnableApplicationWindow(HWND window, bool enable);

}  // namespace tavds
