#pragma once

// Folders below the platform root, made and opened one name at a time without following a link:
// a link planted in the tree (by its owner, when root works in a user's tree) is refused, never
// followed. Private to the platform layer.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "platform/types.h"
#include "unique_fd.h"

namespace platform {

// Whether `root` is the root's path as configured (SUITE_PLATFORM_ROOT, else DefaultRoot()), not
// checked: for telling cheaply whether the root a folder was walked from is still the one in use.
bool IsRootPath(const std::filesystem::path& root);

// Opens the folder `relative` ('/'-separated names) below the folder `base`, making each missing
// one with `mode` (not what the umask leaves of it). Throws std::filesystem::filesystem_error
// naming the first name that is a link, not a folder, or cannot be made.
UniqueFd OpenFolderBelow(const std::filesystem::path& base, std::string_view relative, mode_t mode = 0700);

// The folder `relative` below the platform root, walked from the root as above (missing folders
// made with mode 0700) and checked on every call, so a link planted there since the last call is
// refused too. Throws std::filesystem::filesystem_error as Root() and OpenFolderBelow do.
std::filesystem::path FolderBelowRoot(std::string_view relative);

// The answer of a Windows-named call whose place below the root is refused (`error` from Root(),
// KnownFolder() or the walk): the reason goes to the platform's log, and the call fails with
// ERROR_ACCESS_DENIED, returned and set as the last error.
DWORD AnswerRefusal(const std::filesystem::filesystem_error& error);

// Writes one line to the platform's log (standard error, each distinct line once a process).
void WriteToPlatformLog(std::string_view line);

}  // namespace platform
