#pragma once

// The drivers' calls into the user authentication library ("tavugate.dll" from the folder of the
// module this is linked into), bound for one call each. A missing library or entry answers FALSE
// and leaves the caller's block as it was.
#include <string>

#include "driverrecord/records.h"
#include "platform/module.h"

namespace driverrecord {

// The authentication library, bound for one call.
platform::Library Ugate();

// The queue's device user: the user record and its password (the password field zero-filled
// first). FALSE, block untouched, without the library or its entries.
bool GetAuthUserInfo(const std::u16string& printerName, AuthUserInfo& info);
// The password of `info`'s user when the block names a user and has none.
void FillPassword(const std::u16string& printerName, AuthUserInfo& info);
// The library's verdict whether the queue can use user authentication: IsSupportedPrinterExW with
// the queue's device profile (`Function` "Protocol" and "SSL" of the profile of `driverIni`, see
// device_profile.h) where the library has it and the queue has a profile, else
// IsSupportedPrinterW.
bool IsAuthSupportedPrinter(const std::u16string& printerName, const std::u16string& driverIni);

}  // namespace driverrecord
