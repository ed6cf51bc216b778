#pragma once

// Files a program keeps beside itself (its settings, its work folders). Programs are installed
// where their users may not write, and the suite writes only below the platform root, so such a
// file lives in the user's twin of the program's folder, as Windows does for older programs:
// "<root>/home/AppData/Local/VirtualStore/<the absolute path without its leading '/'>". Writes go
// to the twin; reads take the twin's file when there is one, else the file beside the program
// (which is also where libraries and localized string files are only ever read from).
//
// Paths must be absolute and hold no "." or ".." names (std::invalid_argument otherwise); the
// twin's folders are made with mode 0700 and a link among them is refused (filesystem_error).
#include <filesystem>

#include "platform/export.h"

namespace platform {

// The twin of `path`, a file or folder beside a program; nothing is made.
PLATFORM_API std::filesystem::path ProgramStorePath(const std::filesystem::path& path);

// Where to write `path`: its twin, with the twin's parent folders made.
PLATFORM_API std::filesystem::path ProgramStoreForWrite(const std::filesystem::path& path);

// The twin of the folder `folder`, made with its parents: for folders a program creates beside
// itself.
PLATFORM_API std::filesystem::path ProgramStoreFolder(const std::filesystem::path& folder);

// Where to read `path`: its twin when that exists, else `path` itself.
PLATFORM_API std::filesystem::path ProgramStoreForRead(const std::filesystem::path& path);

}  // namespace platform
