#pragma once

// Folders below the platform root, made and opened one name at a time without following a link:
// a link planted in the tree (by its owner, when root works in a user's tree) is refused, never
// followed. Private to the platform layer.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "unique_fd.h"

namespace platform {

// Opens the folder `relative` ('/'-separated names) below the folder `base`, making each missing
// one with `mode` (not what the umask leaves of it). Throws std::filesystem::filesystem_error
// naming the first name that is a link, not a folder, or cannot be made.
UniqueFd OpenFolderBelow(const std::filesystem::path& base, std::string_view relative, mode_t mode = 0700);

}  // namespace platform
