#pragma once

// The driver's own files and the per-call bindings of the authentication library: the driver
// INI beside the module (with its device profiles), and the queue's current device user.
#include <filesystem>
#include <string>

#include "driverrecord/records.h"
#include "platform/module.h"

namespace qx71xpgd {

// The folder of the driver module.
std::filesystem::path DriverFolder();
// The build's INI in the driver's folder: "qx71xprt.ini", fax "qx71xfax.ini".
std::u16string DriverIni();
int IniInt(const char16_t* section, const char16_t* key, int fallback);
// The queue's device profile: printer data "ProfileIndex" as a 4-byte DWORD, else -1.
int ProfileIndex(HANDLE printer);
// The INI of device profile `index` ("Profile<index + 1>" of section MultiDevice), or the driver
// INI itself when that key is empty or not a plain file name.
std::u16string ProfileIni(int index);
// Device profiles are in use (MultiDevice/Count non-zero).
bool ProfilesInUse();

// The authentication library, bound for one call.
platform::Library Ugate();

// The queue's device user from the authentication library (loaded for this call): the user
// record and its password. FALSE, block untouched, without the library or its entries.
bool GetAuthUserInfo(const std::u16string& printerName, driverrecord::AuthUserInfo& info);
// The password of `info`'s user when the block has none.
void FillPassword(const std::u16string& printerName, driverrecord::AuthUserInfo& info);
bool IsAuthSupportedPrinter(const std::u16string& printerName);

}  // namespace qx71xpgd
