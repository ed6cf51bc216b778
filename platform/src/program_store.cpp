/*
 * Maps an absolute path to its twin in a per-user store below the root, so that /opt/app/x.ini
 * becomes opt/app/x.ini under kStore. Writers get the twin after its folder has been opened, and
 * readers get the twin only if it exists, else the path they passed in.
 */
#include "platform/program_store.h"

#include <stdexcept>
#include <string>

#include "platform/paths.h"
#include "root_folders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStore = "home/AppData/Local/VirtualStore";

// The path below "/" as '/'-separated names, checked.
std::string Relative(const fs::path& path) {
  if (!path.is_absolute()) throw std::invalid_argument("not an absolute path: " + path.string());
  std::string relative;
  for (const fs::path& name : path.relative_path()) {
    // Such a name could make the twin climb out of the store, so it is refused before the names
    // are joined.
    if (name == "." || name == "..")
      throw std::invalid_argument("a path beside a program names . or ..: " + path.string());
    // A trailing slash yields an empty last name.
    if (name.empty()) continue;
    if (!relative.empty()) relative += '/';
    relative += name.string();
  }
  return relative;
}

}  // namespace

fs::path ProgramStorePath(const fs::path& path) { return Root() / kStore / Relative(path); }

fs::path ProgramStoreForWrite(const fs::path& path) {
  const std::string relative = Relative(path);
  const fs::path twin = Root() / kStore / relative;
  OpenFolderBelow(Root(), kStore + ('/' + fs::path(relative).parent_path().string()));
  return twin;
}

fs::path ProgramStoreFolder(const fs::path& folder) {
  const std::string relative = Relative(folder);
  OpenFolderBelow(Root(), std::string(kStore) + '/' + relative);
  return Root() / kStore / relative;
}

fs::path ProgramStoreForRead(const fs::path& path) {
  fs::path twin;
  try {
    twin = ProgramStorePath(path);
  } catch (const fs::filesystem_error& error) {
    // A refused root holds no twin to trust: the file beside the program is read.
    WriteToPlatformLog(error.what());
    return path;
  }
  std::error_code error;
  // symlink_status does not follow links, so a twin that is a dangling link still counts as
  // existing.
  return fs::exists(fs::symlink_status(twin, error)) ? twin : path;
}

}  // namespace platform
