#pragma once

// The OSCode of the running Windows as the registration program builds it from the version
// information, the names its log shows, and the groups of codes that steer the steps.
#include <optional>
#include <string>

#include "platform/version.h"

namespace qelpreg {

DWORD OsCodeFromVersion(const platform::VersionInfo& version);
// The code of the running system (0 when the version cannot be read).
DWORD CurrentOsCode();

// The log's name of an accepted code, and of NT 3.x; nullopt for any other code.
std::optional<std::string> OsName(DWORD code);
bool IsEnableOsCode(DWORD code);

inline bool Is9x(DWORD code) { return (code & 0x100) != 0; }
inline bool IsNt4(DWORD code) { return code == 514 || code == 1538; }
inline bool Has(DWORD code, DWORD bits) { return (code & bits) == bits; }
// Windows 9x, NT 3.x and NT 4: installs through the spooler's own functions.
inline bool IsOldFamily(DWORD code) { return Is9x(code) || Has(code, 0x201) || Has(code, 0x202); }
// Vista, Server 2008 and later.
inline bool IsNt6(DWORD code) { return Has(code, 0x210); }

}  // namespace qelpreg
