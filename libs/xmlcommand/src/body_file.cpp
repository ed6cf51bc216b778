/*
 * Opens a regular file under a shared lock, works out how many bytes a request will carry from it,
 * and reads them in the sizes the caller asks for. Open must come first: it leaves the descriptor
 * at the offset, and each Read goes on from where the last one stopped. Failures leave as Failure
 * with a Windows error number.
 */
#include "body_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "xwire_error.h"

namespace xwire {

int WindowsErrorOfErrno(int error, bool writing) {
  switch (error) {
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;  // another holds the file's lock
    case ENAMETOOLONG:
      return ERROR_BAD_PATHNAME;
    case ENOMEM:
      return ERROR_OUTOFMEMORY;  // the library's memory error number
  }
  return static_cast<int>(platform::ErrorFromErrno(error, writing ? ERROR_WRITE_FAULT : ERROR_READ_FAULT));
}

std::uint32_t BodyFile::Open(const std::string& path, std::uint32_t offset, std::uint32_t length) {
  // Without this, a second Open would overwrite fd_ and leak the earlier descriptor.
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure(WindowsErrorOfErrno(errno, false), "open " + path);
  fd_ = fd;
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    Close();
    throw Failure(S_ISDIR(info.st_mode) ? ERROR_ACCESS_DENIED : WindowsErrorOfErrno(error, false), "stat " + path);
  }
  // LOCK_NB fails at once with EWOULDBLOCK instead of waiting for an exclusive holder. The lock is
  // advisory: it stops only programs that use flock too.
  if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
    // Saved first, because the close inside Close may change errno.
    const int error = errno;
    Close();
    throw Failure(WindowsErrorOfErrno(error, false), "lock " + path);
  }
  // Requests carry 32-bit lengths.
  const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  std::uint32_t toSend = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
  if (offset != 0) {
    if (offset < size) {
      // For example, size 1000 and offset 300 leave 700; a length of 200 then cuts that to 200.
      toSend = static_cast<std::uint32_t>(std::min<std::uint64_t>(size - offset, 0xFFFFFFFFu));
      if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        const int error = errno;
        Close();
        throw Failure(WindowsErrorOfErrno(error, false), "seek " + path);
      }
    } else {
      toSend = 0;
    }
  }
  if (length != 0 && length < toSend) toSend = length;
  return toSend;
}

std::size_t BodyFile::Read(char* buffer, std::size_t size) {
  std::size_t done = 0;
  // One read may return fewer bytes than asked for, so the loop goes on until the buffer is full.
  while (done < size) {
    const ssize_t count = ::read(fd_, buffer + done, size - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      throw Failure(WindowsErrorOfErrno(errno, false), "read");
    }
    if (count == 0) throw Failure(ERROR_HANDLE_EOF, "file shrank while sent");
    done += static_cast<std::size_t>(count);
  }
  return done;
}

void BodyFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace xwire
