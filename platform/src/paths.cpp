/*
 * Works out where the platform's folders lie and creates them on demand below one private root.
 * The root's path comes from the environment or else the user's home folder. Root() checks its
 * owner and permissions before giving it out and remembers the outcome under a mutex, so a
 * repeated call needs little more than an lstat. KnownFolder() goes through Root() first, then
 * walks down one name at a time without following links. Folder code reports failure by throwing
 * filesystem_error, whereas the temporary file names at the end use the last error.
 */
#include "platform/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "root_folders.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// The root last found sound in this process, so that later calls only look it up again.
struct TrustedRoot {
  // Held while the entry is compared and while it is updated, but not during the full check in
  // between: two threads may both run that check, and each then stores its result.
  std::mutex mutex;
  fs::path path;
  // Device and inode together identify the folder itself, so another folder put under the same
  // path is noticed and checked afresh.
  dev_t device = 0;
  ino_t inode = 0;
  // The effective user the ownership check was made for; after a change of user the entry no
  // longer counts.
  uid_t user = 0;
};

TrustedRoot& Trusted() {
  static TrustedRoot trusted;
  return trusted;
}

[[noreturn]] void Refuse(const fs::path& root, const std::string& why, std::errc code) {
  throw fs::filesystem_error("the platform root is refused: " + why, root, std::make_error_code(code));
}

// Takes the errno value as an argument, so that a caller can save it before further system calls
// overwrite it.
[[noreturn]] void ThrowErrno(const std::string& what, const fs::path& path, int error) {
  throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// An absolute path from the environment, or nothing: a relative one would depend on the working
// folder.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An empty value also counts as nothing, since its first character is the closing NUL.
  if (!value || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

// The home folder of the effective user in the password database.
std::optional<fs::path> HomeFromDatabase() {
  // The strings in `entry` point into this buffer, so the path has to be copied out before it
  // goes.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null `found` when the user has no entry, hence both tests.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/')
    return std::nullopt;
  return fs::path(found->pw_dir);
}

// Makes the missing folders on the way to `path`, each with mode 0700.
void MakeFolders(const fs::path& path) {
  // Tries each prefix in turn: for /a/b/c these are /, /a, /a/b and /a/b/c. Errors are passed
  // over, because a folder that exists also fails, and a real failure shows when the caller opens
  // the path. The chmod follows a successful mkdir alone: it restores bits the umask removed and
  // leaves older folders as they were.
  fs::path partial;
  for (const fs::path& name : path) {
    partial /= name;
    if (::mkdir(partial.c_str(), 0700) == 0) ::chmod(partial.c_str(), 0700);
  }
}

// Opens the root and checks that only its user (or root, working for that user) can change what
// is in it; tightens it to 0700.
UniqueFd OpenTrustedRoot(const fs::path& root) {
  // O_NOFOLLOW guards just the last name of the path; links further up are still followed.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd fd(::open(root.c_str(), kFlags));
  if (!fd && errno == ENOENT) {
    MakeFolders(root);
    fd.Reset(::open(root.c_str(), kFlags));
  }
  if (!fd) {
    // Saved first, because the lstat below may overwrite errno.
    const int error = errno;
    // The link is looked for before ENOTDIR is judged, since opening a link with these flags can
    // report ENOTDIR too.
    struct stat link {};
    if (::lstat(root.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      Refuse(root, "it is a symbolic link", std::errc::too_many_symbolic_link_levels);
    if (error == ENOTDIR) Refuse(root, "it is not a folder", std::errc::not_a_directory);
    ThrowErrno("the platform root cannot be opened", root, error);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) ThrowErrno("the platform root cannot be examined", root, errno);
  const uid_t user = ::geteuid();
  // Effective user 0 may use a root that belongs to someone else; any other user must own it.
  if (st.st_uid != user && user != 0)
    Refuse(root, "it belongs to user " + std::to_string(st.st_uid), std::errc::permission_denied);
  // Refused rather than repaired, as others may already have put something inside. Mode 0755
  // passes here and is tightened to 0700 below, while 0775 stops here.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) Refuse(root, "others may write in it", std::errc::permission_denied);
  // Whoever may write in the parent may rename the root away and put another in its place.
  const fs::path named = root.has_filename() ? root : root.parent_path();
  // `named` has lost a trailing slash: /a/b/ becomes /a/b, whose parent is /a. Without that step
  // the folder examined here would be the root itself.
  struct stat parent {};
  if (::stat(named.parent_path().c_str(), &parent) != 0)
    ThrowErrno("the platform root's parent folder cannot be examined", root, errno);
  // In a sticky folder, such as /tmp with mode 1777, ordinary users cannot rename or remove
  // entries of others, so a shared parent of that kind is accepted.
  if ((parent.st_mode & (S_IWGRP | S_IWOTH)) && !(parent.st_mode & S_ISVTX))
    Refuse(root, "others may replace it: its parent folder is writable by them without the sticky bit",
           std::errc::permission_denied);
  // Works on the descriptor, so the mode changes on the very folder that was checked, even if the
  // path has come to name another.
  if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0)
    ThrowErrno("the platform root cannot be made private", root, errno);
  return fd;
}

// The paths have no leading slash: joining an absolute path with operator/ would discard the root.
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
    case Folder::ProgramFiles:
      return "ProgramFiles";
    case Folder::CommonPrograms:
      return "ProgramData/StartMenu/Programs";
    case Folder::CommonStartup:
      return "ProgramData/StartMenu/Programs/Startup";
    case Folder::CommonDesktop:
      return "ProgramData/Desktop";
  }
  return "";
}

}  // namespace

// XDG_DATA_HOME is already a data folder, while a home folder gets .local/share added:
// HOME=/home/u gives /home/u/.local/share/suite-platform. The password database is asked only when
// HOME is unset or not absolute.
fs::path DefaultRoot() {
  if (auto xdg = AbsoluteFromEnvironment("XDG_DATA_HOME")) return *xdg / "suite-platform";
  std::optional<fs::path> home = AbsoluteFromEnvironment("HOME");
  if (!home) home = HomeFromDatabase();
  if (!home)
    throw fs::filesystem_error("no home folder for the platform root",
                               std::make_error_code(std::errc::no_such_file_or_directory));
  return *home / ".local" / "share" / "suite-platform";
}

namespace {

// SUITE_PLATFORM_ROOT when it is set and not empty, else null.
const char* ConfiguredRoot() {
  const char* configured = std::getenv(kRootVariable);
  return configured && *configured ? configured : nullptr;
}

// The root's path as configured, unchecked.
fs::path RootPath() {
  const char* configured = ConfiguredRoot();
  return configured ? fs::path(configured) : DefaultRoot();
}

}  // namespace

// Compares text and looks at nothing on disk, so /a/b and /a/b/ count as different roots.
bool IsRootPath(const fs::path& root) {
  // Asked on every registry call: the configured root is compared as it stands, without a copy.
  if (const char* configured = ConfiguredRoot()) return root.native() == configured;
  return root.native() == DefaultRoot().native();
}

fs::path Root() {
  const fs::path root = RootPath();
  TrustedRoot& trusted = Trusted();
  struct stat st {};
  {
    std::lock_guard lock(trusted.mutex);
    // lstat does not follow a link, so a link put in the root's place fails S_ISDIR and leads to
    // the full check.
    if (trusted.path == root && trusted.user == ::geteuid() && ::lstat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_dev == trusted.device && st.st_ino == trusted.inode)
      return root;
  }
  const UniqueFd fd = OpenTrustedRoot(root);
  // `st` is filled again from the descriptor, so the identity remembered is that of the folder
  // that passed, not of whatever the path names by now. If this fails, nothing new is remembered
  // and the root is still returned.
  if (::fstat(fd.get(), &st) == 0) {
    std::lock_guard lock(trusted.mutex);
    trusted.path = root;
    trusted.device = st.st_dev;
    trusted.inode = st.st_ino;
    trusted.user = ::geteuid();
  }
  return root;
}

// Opens each name relative to the descriptor of the folder before it, so renaming a folder higher
// up cannot divert the walk. Missing folders are made with `mode`; existing ones keep theirs. An
// empty `relative` gives the base itself.
UniqueFd OpenFolderBelow(const fs::path& base, std::string_view relative, mode_t mode) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  UniqueFd current(::open(base.c_str(), kFlags));
  if (!current) ThrowErrno("cannot open the folder", base, errno);
  fs::path shown = base;
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    const std::string name(relative.substr(0, slash));
    // Drops the name and its slash, or all that is left after the last name. A doubled slash, as
    // in a//b, yields an empty name, which is skipped.
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    if (name.empty()) continue;
    shown /= name;
    UniqueFd next(::openat(current.get(), name.c_str(), kFlags));
    if (!next && errno == ENOENT && ::mkdirat(current.get(), name.c_str(), mode) == 0) {
      next.Reset(::openat(current.get(), name.c_str(), kFlags));
      // mkdirat applies the umask, so the exact mode is set afterwards.
      if (next && ::fchmod(next.get(), mode) != 0) ThrowErrno("cannot set the mode of the folder", shown, errno);
    } else if (!next && errno == EEXIST) {
      // errno now comes from mkdirat: someone else made the folder after the first open, so
      // opening it again is enough.
      next.Reset(::openat(current.get(), name.c_str(), kFlags));
    }
    if (!next) {
      const int error = errno;
      ThrowErrno(error == ELOOP || error == ENOTDIR ? "a link or a file stands where a folder belongs"
                                                    : "cannot make or open the folder",
                 shown, error);
    }
    current = std::move(next);
  }
  return current;
}

// The folder is opened for the sake of creating it; the descriptor closes on return and the caller
// gets the path.
fs::path KnownFolder(Folder folder) {
  const fs::path root = Root();
  const UniqueFd dir = OpenFolderBelow(root, RelativePath(folder));
  // The run folder holds sockets and locks that only this user may reach.
  if (folder == Folder::Run && ::fchmod(dir.get(), 0700) != 0)
    ThrowErrno("cannot make the run folder private", root / RelativePath(folder), errno);
  return root / RelativePath(folder);
}

// Only the low byte selects the folder, so 0x801A is treated as 0x1A. An unlisted number returns
// false and leaves `folder` untouched.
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
    case 0x17:
      folder = Folder::CommonPrograms;
      return true;
    case 0x18:
      folder = Folder::CommonStartup;
      return true;
    case 0x19:
      folder = Folder::CommonDesktop;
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
    case 0x26:
      folder = Folder::ProgramFiles;
      return true;
  }
  return false;
}

// With a nonzero `unique` the name is only composed: nothing is created or checked. With 0 a free
// name is searched for and its file is left behind, empty, to reserve it. Prefix "setup" and
// number 0x1A2B give set1A2B.TMP.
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
    // 0 is the failure result, so it is replaced by 1: from 0xFFFF the walk goes on with 1, then 1
    // again, then 2.
    const UINT number = ((start + i) & 0xFFFFu) ? ((start + i) & 0xFFFFu) : 1u;
    const fs::path candidate = nameFor(number);
    // O_EXCL makes the test for a free name and its creation one step, so two processes cannot get
    // the same file.
    const int fd = ::open(candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      result = candidate;
      return number;
    }
    // Only a taken name is worth another try; other errors end the search at once.
    if (errno != EEXIST) {
      SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

}  // namespace platform
