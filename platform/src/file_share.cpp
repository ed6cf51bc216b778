#include "platform/file_share.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "unique_fd.h"

namespace platform {
namespace {

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// Another open file description holds a share lock on the file.
bool ShareLocked(int fd) {
  struct flock probe = WholeFile(F_WRLCK);
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Another open of the file exists: a write lease is refused. Where no lease can be had at all (a
// file of another user without CAP_LEASE, a file system without leases) nothing is known.
bool OpenElsewhere(int fd) {
  // A lease broken in the moment it is held signals SIGURG, ignored unless handled, not the
  // fatal SIGIO.
  ::fcntl(fd, F_SETSIG, SIGURG);
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN || errno == EBUSY;
}

// The file runs as a program. Only an executable file can; the probe opens it for writing, so it
// is not tried on any other (a folder watch would see the write-close of every probed file).
bool RunningProgram(const std::filesystem::path& path, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0111) == 0) return false;
  const UniqueFd writer(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  return !writer && errno == ETXTBSY;
}

}  // namespace

std::optional<FileShareLock> FileShareLock::Take(const std::filesystem::path& path, std::error_code& error) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  struct flock lock = WholeFile(F_RDLCK);
  if (::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) {
    error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  error.clear();
  return FileShareLock(fd.Release());
}

FileShareLock::FileShareLock(FileShareLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileShareLock& FileShareLock::operator=(FileShareLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileShareLock::~FileShareLock() { Release(); }

void FileShareLock::Release() {
  // Closing the last descriptor of the open file description drops its lock.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool InUseElsewhere(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  // Refused without waiting: another side holds a lease on it right now.
  if (!fd) return errno == EWOULDBLOCK;
  return ShareLocked(fd.get()) || OpenElsewhere(fd.get()) || RunningProgram(path, fd.get());
}

}  // namespace platform
