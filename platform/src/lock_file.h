#pragma once

// Lock files in the run folder, held with flock. Private to the platform layer.
#include <filesystem>

namespace platform {

// Opens (creates, mode 0600) a lock file; -1 with the last error set.
int OpenLockFile(const std::filesystem::path& path);

// Takes the lock without waiting; false with ERROR_ALREADY_EXISTS when another holder has it.
bool TryLockFile(int fd);

}  // namespace platform
