#pragma once

// Temporary folders for test programs, and the platform root of programs without the test main
// (benchmarks and fuzz targets), which would otherwise work on the user's own root.
#include <filesystem>
#include <string_view>

namespace platform_testing {

// A new folder "<prefix>-XXXXXX" of mode 0700 in `base`; the program aborts when none can be made.
std::filesystem::path MakeTemporaryFolder(const std::filesystem::path& base, std::string_view prefix);

enum class RootStorage {
  kTemporaryFolder,  // the system temporary folder
  kMemory,           // /dev/shm where there is one: for programs that write and sync a file per input
};

// The program's platform root: made on the first call (which alone decides the storage), set as
// SUITE_PLATFORM_ROOT, and removed with everything in it when the program exits.
const std::filesystem::path& TemporaryRoot(RootStorage storage = RootStorage::kTemporaryFolder);

}  // namespace platform_testing
