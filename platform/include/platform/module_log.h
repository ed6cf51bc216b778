#pragma once

// The suite's log switch: a module logs only when its log file already exists beside it (a user
// creates it to switch logging on), and a file that grew past the limit is emptied when the
// module starts using it.
#include <cstdint>
#include <filesystem>

#include "platform/export.h"

namespace platform {

inline constexpr std::uintmax_t kModuleLogLimit = 10u * 1024 * 1024;

// True when `path` is an existing regular file this process can write; then a file larger than
// `limit` bytes has been emptied (under the file's lock, so writers in other processes never see
// half of it). A file that cannot be emptied stays on, only longer.
PLATFORM_API bool SwitchOnExistingLog(const std::filesystem::path& path, std::uintmax_t limit = kModuleLogLimit);

}  // namespace platform
