#include "platform/module_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace platform {

bool SwitchOnExistingLog(const std::filesystem::path& path, std::uintmax_t limit) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && static_cast<std::uintmax_t>(info.st_size) > limit && ::flock(fd, LOCK_EX) == 0) {
    if (::ftruncate(fd, 0) != 0) {
      // ignored: the log still works, only longer
    }
  }
  ::close(fd);  // closing drops the lock
  return regular;
}

bool AppendToLog(const std::filesystem::path& path, std::string_view bytes) {
  const DWORD lastError = GetLastError();
  const int savedErrno = errno;
  bool written = false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd >= 0) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    written = true;
    while (written && !bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      written = n > 0;
      if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);  // closing drops the lock
  }
  SetLastError(lastError);
  errno = savedErrno;
  return written;
}

}  // namespace platform
