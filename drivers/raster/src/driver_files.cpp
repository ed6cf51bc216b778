/*
 * Finds the driver's INI beside the loaded module, under the name the build column gives, and
 * reads integers from it; the path is built anew on each call.
 */
#include "driver_files.h"

#include "build_column.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace qx71xpgd {

std::filesystem::path DriverFolder() { return platform::CurrentModulePath().parent_path(); }

std::u16string DriverIni() { return platform::Utf8ToWide((DriverFolder() / Column().driverIni).string()); }

int IniInt(const char16_t* section, const char16_t* key, int fallback) {
  return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, DriverIni().c_str()));
}

}  // namespace qx71xpgd
