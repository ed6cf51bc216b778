/*
 * Provides named locks shared between processes, built on flock over files in the run folder.
 * RunFilePath maps a name to a file name, the NamedLock constructor opens that file, and the
 * acquire methods lock it. An error from opening is kept and reported again by each later attempt.
 * held_ makes acquiring idempotent, not counted: one Release undoes any number of successful
 * calls.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "lock_file.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "root_folders.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Encoded names longer than this are cut and made unique by a hash, so that socket paths stay
// within the limit of sockaddr_un.
constexpr std::size_t kMaxEncodedName = 48;

bool IsSafe(char c, bool first) {
  // A leading dot is escaped, so no name can turn into "." or "..".
  if (c == '.') return !first;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// FNV-1a with 64 bits. The result must be the same in every process that uses the name, which
// std::hash does not promise.
std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

fs::path RunFilePath(std::string_view name, std::string_view extension) {
  if (name.empty()) return {};
  std::string encoded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsSafe(name[i], i == 0)) {
      encoded.push_back(name[i]);
    } else {
      char hex[4];
      // '%' is itself not in the safe set and gets escaped, so different names cannot encode
      // alike: "a/b" gives "a%2Fb" and "a%2Fb" gives "a%252Fb".
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(name[i]));
      encoded += hex;
    }
  }
  if (encoded.size() > kMaxEncodedName) {
    char hash[18];
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    // The suffix is '~' and 16 digits, so 31 + 17 = 48 characters remain. The hash covers the
    // whole original name, which separates long names with the same beginning, and '~' never
    // occurs in an uncut name.
    encoded = encoded.substr(0, kMaxEncodedName - 17) + hash;
  }
  return KnownFolder(Folder::Run) / (encoded + std::string(extension));
}

bool RunFile(std::string_view name, std::string_view extension, fs::path& path) {
  try {
    path = RunFilePath(name, extension);
  } catch (const fs::filesystem_error& error) {
    AnswerRefusal(error);
    return false;
  }
  // RunFilePath returns an empty path only for an empty name.
  if (path.empty()) SetLastError(ERROR_INVALID_NAME);
  return !path.empty();
}

int OpenLockFile(const fs::path& path) {
  // O_CLOEXEC keeps the descriptor out of programs started later, where a copy would hold the lock
  // on; O_NOFOLLOW refuses a symbolic link as the file.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
  return fd;
}

bool TryLockFile(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // EWOULDBLOCK means that another open file holds the lock.
    SetLastError(errno == EWOULDBLOCK ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

NamedLock::NamedLock(std::string_view name) {
  fs::path path;
  if (!RunFile(name, ".lock", path)) {
    // Kept because other calls may overwrite the last error before the first attempt to acquire.
    openError_ = GetLastError();
    return;
  }
  fd_ = OpenLockFile(path);
  if (fd_ < 0) openError_ = GetLastError();
}

NamedLock::~NamedLock() {
  // Closing the only descriptor of the open file drops the lock.
  if (fd_ >= 0) ::close(fd_);
}

bool NamedLock::TryAcquire() {
  if (held_) return true;
  if (fd_ < 0) {
    SetLastError(openError_);
    return false;
  }
  held_ = TryLockFile(fd_);
  return held_;
}

bool NamedLock::Acquire(Clock::Duration timeout, Clock& clock) {
  const auto deadline = clock.Now() + timeout;
  Clock::Duration step(1);
  for (;;) {
    // Tried before the deadline is checked, so a timeout of zero still makes one attempt.
    if (TryAcquire()) return true;
    // Without a file no retry can succeed; the last error is the one TryAcquire has just set.
    if (fd_ < 0) return false;
    const auto now = clock.Now();
    if (now >= deadline) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    // The pauses grow 1, 2, 4 up to 64 and then stay at 100 units, cut to the time left. Rounding
    // up keeps a remainder below one unit from becoming a sleep of zero.
    clock.SleepFor(std::min(step, std::chrono::ceil<Clock::Duration>(deadline - now)));
    step = std::min(step * 2, Clock::Duration(100));
  }
}

bool NamedLock::Acquire() {
  if (held_) return true;
  if (fd_ < 0) {
    SetLastError(openError_);
    return false;
  }
  // Waits in the kernel without a time limit; a signal only restarts the wait.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  held_ = true;
  return true;
}

void NamedLock::Release() {
  if (!held_) return;
  ::flock(fd_, LOCK_UN);
  // The file stays open and in place, so the same object can acquire again.
  held_ = false;
}

}  // namespace platform
