#pragma once

// The platform root and the special folders under it. Every store of the platform layer lives
// below the root, which the environment variable SUITE_PLATFORM_ROOT names (default:
// $XDG_DATA_HOME/suite-platform, else ~/.local/share/suite-platform).
#include <filesystem>
#include <string>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

inline constexpr const char* kRootVariable = "SUITE_PLATFORM_ROOT";

// The root folder, created (mode 0700) when missing. Read from the environment on every call, so
// a test that points the variable at a fresh folder gets a fresh platform.
PLATFORM_API std::filesystem::path Root();

enum class Folder {
  Documents,       // the user's documents (CSIDL_PERSONAL)
  Desktop,         // CSIDL_DESKTOP
  LocalAppData,    // CSIDL_LOCAL_APPDATA
  RoamingAppData,  // CSIDL_APPDATA
  CommonAppData,   // CSIDL_COMMON_APPDATA
  Programs,        // the user's start menu programs (CSIDL_PROGRAMS)
  Startup,         // CSIDL_STARTUP
  System,          // the system folder, where shared modules are copied
  Temp,            // GetTempPath
  Run,             // locks and local sockets; mode 0700
};

// The folder's path, created when missing.
PLATFORM_API std::filesystem::path KnownFolder(Folder folder);

// The Windows CSIDL numbers the suite passes, mapped onto Folder; false for an unknown one.
PLATFORM_API bool FolderFromCsidl(int csidl, Folder& folder);

// GetTempFileName: "<dir>/<up to 3 prefix chars><hex of unique>.TMP". With unique 0 a free
// number is chosen and the empty file is created; otherwise the name is only built. Returns the
// number used, or 0 with the last error set.
PLATFORM_API UINT GetTempFileName(const std::filesystem::path& dir, const std::string& prefix, UINT unique,
                                  std::filesystem::path& result);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::GetTempFileName;
