#pragma once

// The user authentication library's calls the interface DLL makes beyond the record library's
// (driverrecord/ugate_binding.h): the login dialogs, forgetting the queue's user, and the fax
// build's option flags. Each binds the library for its call; a missing library or export answers
// FALSE.
#include <string>

#include "driverrecord/records.h"

namespace qx71xpui {

// The login dialogs; on success the block's user record and its password (zero-filled first).
// The Ex dialog with the queue's profile ("Function" "Protocol", "SSL") when the library has it
// and the queue has a profile, else the plain one.
bool OpenAuthDialog(HWND parent, const std::u16string& printerName, driverrecord::AuthUserInfo& info);
// Asks the library to forget the queue's user; TRUE when the export was there.
bool DeleteAuthUserInfo(const std::u16string& printerName);
// The stored user's option flags (fax build).
bool GetAuthUserOptionFlags(const std::u16string& printerName, DWORD& flags);

}  // namespace qx71xpui
