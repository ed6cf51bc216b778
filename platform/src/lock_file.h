#pragma once

// Lock files in the run folder, held with flock. Private to the platform layer.
#include <filesystem>
#include <string_view>

namespace platform {

// RunFilePath for the Windows-named calls: false with the last error set when the name is empty
// (ERROR_INVALID_NAME) or the run folder is refused (ERROR_ACCESS_DENIED, the reason logged).
bool RunFile(std::string_view name, std::string_view extension, std::filesystem::path& path);

// Opens (creates, mode 0600) a lock file; -1 with the last error set.
int OpenLockFile(const std::filesystem::path& path);

// Takes the lock without waiting; false with ERROR_ALREADY_EXISTS when another holder has it.
bool TryLockFile(int fd);

}  // namespace platform
