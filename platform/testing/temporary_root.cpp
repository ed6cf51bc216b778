/*
 * Makes uniquely named folders and keeps one as the process's platform root, owned by a
 * function-local static whose destructor deletes it at normal exit.
 */
#include "platform_testing/temporary_root.h"

#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace platform_testing {
namespace {

struct RemovedAtExit {
  fs::path path;
  ~RemovedAtExit() {
    // With the error code a failed removal is ignored; a throw from this destructor would
    // terminate the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

fs::path MakeTemporaryFolder(const fs::path& base, std::string_view prefix) {
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so `pattern` then holds the real name.
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

const fs::path& TemporaryRoot(RootStorage storage) {
  static const RemovedAtExit root = [storage] {
    std::error_code ec;
    const bool memory = storage == RootStorage::kMemory && fs::is_directory("/dev/shm", ec);
    const fs::path folder =
        MakeTemporaryFolder(memory ? fs::path("/dev/shm") : fs::temp_directory_path(), "suite-root");
    ::setenv(platform::kRootVariable, folder.c_str(), 1);
    // Built directly in `root`: a temporary copy's destructor would delete the folder at once.
    return RemovedAtExit{folder};
  }();
  return root.path;
}

}  // namespace platform_testing
