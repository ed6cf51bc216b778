#pragma once

// The driver's own files: the driver INI beside the module. Its device profiles are
// driverrecord/device_profile.h's, the authentication library's calls driverrecord/ugate_binding.h's.
#include <filesystem>
#include <string>

namespace qx71xpgd {

// The folder of the driver module.
std::filesystem::path DriverFolder();
// The build's INI in the driver's folder: "qx71xprt.ini", fax "qx71xfax.ini".
std::u16string DriverIni();
int IniInt(const char16_t* section, const char16_t* key, int fallback);

}  // namespace qx71xpgd
