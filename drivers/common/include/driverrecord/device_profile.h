#pragma once

// Device profiles of a driver INI: a queue whose printer data "ProfileIndex" (a 4-byte REG_DWORD)
// holds n from 0 to MultiDevice/Count - 1 reads its profile keys from the file named by key
// "Profile<n + 1>" of section "MultiDevice" of the driver INI (the file beside it), or from the
// driver INI itself when that key is empty or not a plain file name. Shared by the rendering
// drivers and their interface DLLs.
#include <string>

#include "platform/types.h"

namespace driverrecord {

// The queue's device profile: printer data "ProfileIndex" as a 4-byte REG_DWORD below the driver
// INI's MultiDevice/Count, else -1 (none).
int ProfileIndex(HANDLE printer, const std::u16string& driverIni);
// The INI of device profile `index` of the driver INI `driverIni` (a full path); the driver INI
// itself for a negative index.
std::u16string ProfileIni(const std::u16string& driverIni, int index);
// Device profiles are in use: MultiDevice/Count of `driverIni` is not 0.
bool ProfilesInUse(const std::u16string& driverIni);

}  // namespace driverrecord
