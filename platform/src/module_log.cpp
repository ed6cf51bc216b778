#include "platform/module_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace platform
