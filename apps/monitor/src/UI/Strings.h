#pragma once

// The device monitor's texts by number: from the localized string file (Watchpost.lrc, opened by
// the program at start) where it holds the number, else from the program's string table.
#include <string>

#include "platform/types.h"

namespace Watchpost {

// Empty when neither the file nor the table has the number; never throws.
std::u16string LoadLrcString(UINT id);

// From the string table alone; Watchpost::SystemError when it has no such text.
std::u16string LoadStringFromApp(UINT id);

}  // namespace Watchpost
