#pragma once

// The platform root and the special folders under it. Every store of the platform layer lives
// below the root, which the environment variable SUITE_PLATFORM_ROOT names (default: see
// DefaultRoot).
//
// The root is trusted only when no one but its user can change what is in it: Root() refuses a
// root that is a link, not a folder, owned by another user (root itself may work in a user's
// root), writable by group or others, or in a parent folder where another user could replace it
// (writable by group or others without the sticky bit), and tightens a sound one to mode 0700.
// Every folder the platform makes or opens below it is walked from the root one name at a time:
// made with mode 0700 whatever the umask, and a link where one of them belongs is refused, never
// followed. A refusal throws std::filesystem::filesystem_error naming the path from the helpers
// here; the Windows-named calls answer it as their documented failure with ERROR_ACCESS_DENIED
// and write the reason to the platform's log (standard error).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

inline constexpr const char* kRootVariable = "SUITE_PLATFORM_ROOT";

// The root used when SUITE_PLATFORM_ROOT is unset: $XDG_DATA_HOME/suite-platform when that is an
// absolute path, else <home>/.local/share/suite-platform with the home folder from HOME (when
// absolute) or the password database; never a shared folder. Throws when there is no home.
PLATFORM_API std::filesystem::path DefaultRoot();

// The root folder, created (with its missing parents, mode 0700) when missing, and checked as
// above. Read from the environment on every call, so a test that points the variable at a fresh
// folder gets a fresh platform.
PLATFORM_API std::filesystem::path Root();

// Why the root, or one of the places below it every program uses (the run folder, the registry,
// the Windows folder), is refused; nothing when they are sound. For a program's start, to say why
// in one message before anything else fails.
PLATFORM_API std::optional<std::string> RootRefusal();

// For a program's start: when RootRefusal() has a reason, writes "<program>: <reason>" as one line
// to standard error and answers true; the program then ends with its failure code.
PLATFORM_API bool ReportRefusedRoot(std::string_view program);

// The same line for a place below the root that a program's own start refuses (a link where its
// folder belongs): "<program>: <why>" on standard error.
PLATFORM_API void ReportRefusal(std::string_view program, std::string_view why);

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
  ProgramFiles,    // CSIDL_PROGRAM_FILES
  CommonPrograms,  // the start menu programs of all users (CSIDL_COMMON_PROGRAMS)
  CommonStartup,   // CSIDL_COMMON_STARTUP
  CommonDesktop,   // CSIDL_COMMON_DESKTOPDIRECTORY
};

// The folder's path, created when missing (the run folder is set to mode 0700 on every call).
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
