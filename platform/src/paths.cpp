#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/error.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

fs::path DefaultRoot() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "suite-platform";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "suite-platform";
  return fs::temp_directory_path() / "suite-platform";
}

fs::path Ensure(const fs::path& dir, fs::perms perms = fs::perms::owner_all) {
  std::error_code ec;
  if (fs::create_directories(dir, ec)) fs::permissions(dir, perms, ec);
  return dir;
}

const char* RelativePath(Folder folder) {
  switch (folder) {
    case Folder::Documents:
      return "home/Documents";
    case Folder::Desktop:
      return "home/Desktop";
    case Folder::LocalAppData:
      return "home/AppData/Local";
    case Folder::RoamingAppData:
      return "home/AppData/Roaming";
    case Folder::CommonAppData:
      return "ProgramData";
    case Folder::Programs:
      return "home/StartMenu/Programs";
    case Folder::Startup:
      return "home/StartMenu/Programs/Startup";
    case Folder::System:
      return "System";
    case Folder::Temp:
      return "Temp";
    case Folder::Run:
      return "run";
  }
  return "";
}

}  // namespace

fs::path Root() {
  const char* configured = std::getenv(kRootVariable);
  fs::path root = (configured && *configured) ? fs::path(configured) : DefaultRoot();
  return Ensure(root);
}

fs::path KnownFolder(Folder folder) {
  fs::path dir = Root() / RelativePath(folder);
  Ensure(dir);
  if (folder == Folder::Run) {
    // The run folder holds sockets and locks that only this user may reach.
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
  }
  return dir;
}

bool FolderFromCsidl(int csidl, Folder& folder) {
  switch (csidl & 0xFF) {
    case 0x00:
    case 0x10:
      folder = Folder::Desktop;
      return true;
    case 0x02:
      folder = Folder::Programs;
      return true;
    case 0x05:
      folder = Folder::Documents;
      return true;
    case 0x07:
      folder = Folder::Startup;
      return true;
    case 0x1A:
      folder = Folder::RoamingAppData;
      return true;
    case 0x1C:
      folder = Folder::LocalAppData;
      return true;
    case 0x23:
      folder = Folder::CommonAppData;
      return true;
    case 0x25:
      folder = Folder::System;
      return true;
  }
  return false;
}

UINT GetTempFileName(const fs::path& dir, const std::string& prefix, UINT unique, fs::path& result) {
  auto nameFor = [&](UINT number) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
    return dir / (prefix.substr(0, 3) + hex + ".TMP");
  };
  if (unique != 0) {
    result = nameFor(unique);
    return unique & 0xFFFFu;
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // Start from the clock as Windows does and walk the 16-bit space once.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const UINT start = static_cast<UINT>(now) & 0xFFFFu;
  for (UINT i = 0; i < 0x10000u; ++i) {
    const UINT number = ((start + i) & 0xFFFFu) ? ((start + i) & 0xFFFFu) : 1u;
    const fs::path candidate = nameFor(number);
    const int fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      result = candidate;
      return number;
    }
    if (errno != EEXIST) {
      SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

}  // namespace platform
