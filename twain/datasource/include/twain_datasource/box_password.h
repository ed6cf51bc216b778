#pragma once

// The box password dialog (10002): four characters, typed hidden, asked before a protected
// folder is listed or renamed.
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

class QWidget;

namespace tavds {

// What OK keeps of the typed text: the characters up to the first one that is no digit.
std::string BoxPasswordFromText(std::string_view typed);

// The dialog, modal over `owner`; nothing when the user cancelled or there is no QApplication.
std::optional<std::string> AskBoxPassword(HWND owner);

// The dialog itself, for the caller that runs it (AskBoxPassword) and for tests.
QWidget* CreateBoxPasswordDialog(QWidget* parent);

}  // namespace tavds
