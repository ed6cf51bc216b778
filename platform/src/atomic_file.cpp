#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace platform {
namespace {

std::error_code LastErrno() { return {errno, std::generic_category()}; }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kUniqueLength = 6;  // mkstemp's XXXXXX

bool IsTemporaryOf(std::string_view name, std::string_view target) {
  if (name.size() != target.size() + kTemporaryMark.size() + kUniqueLength || !name.starts_with(target)) return false;
  name.remove_prefix(target.size());
  if (!name.starts_with(kTemporaryMark)) return false;
  name.remove_prefix(kTemporaryMark.size());
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A writer holds an exclusive lock on its temporary sibling for as long as it lives; the kernel
// drops the lock of a writer that dies. A sibling whose lock can be taken was left by a dead
// writer and is removed.
void RemoveStaleTemporaries(const fs::path& path) {
  const std::string target = path.filename().string();
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryOf(entry->d_name, target)) continue;
    int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fd = ::openat(dirFd, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat locked {
    }, named{};
    if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameInode(locked, named))
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// A new temporary sibling of `path`, locked; its name in `temp`. -1 with errno set.
int CreateLockedTemporary(const fs::path& path, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path.string() + std::string(kTemporaryMark) + std::string(kUniqueLength, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Another writer's clean-up may have taken it for stale before the lock: then it is gone.
    struct stat created {
    }, named{};
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (::fstat(fd, &created) == 0 && ::stat(temp.c_str(), &named) == 0 && SameInode(created, named)) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const fs::path& path, const WriteOptions& options) : path_(path) {
  mode_t mode = static_cast<mode_t>(options.mode);
  // Only a regular file at the path keeps its mode: the rename replaces a link, not what it names.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;
  RemoveStaleTemporaries(path);
  fd_ = CreateLockedTemporary(path, temp_);
  if (fd_ < 0) {
    error_ = LastErrno();
    temp_.clear();
  } else if (::fchmod(fd_, mode) != 0) {
    error_ = LastErrno();
  }
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

std::error_code AtomicFileWriter::Write(std::string_view bytes) {
  if (!error_ && fd_ < 0) error_ = std::make_error_code(std::errc::bad_file_descriptor);  // after Commit
  if (!error_ && !WriteAll(fd_, bytes)) error_ = LastErrno();
  return error_;
}

std::error_code AtomicFileWriter::Commit() {
  if (!error_ && fd_ < 0) error_ = std::make_error_code(std::errc::bad_file_descriptor);
  if (!error_ && ::fsync(fd_) != 0) error_ = LastErrno();
  // Renamed while still locked, so that no other writer takes it for a dead writer's.
  if (!error_ && ::rename(temp_.c_str(), path_.c_str()) != 0) error_ = LastErrno();
  if (error_) {
    Discard();
    return error_;
  }
  ::close(fd_);  // the content is on disk already
  fd_ = -1;
  temp_.clear();
  // Make the rename itself durable.
  const int dir =
      ::open(path_.parent_path().empty() ? "." : path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::error_code WriteFileAtomically(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
  AtomicFileWriter writer(path, options);
  writer.Write(bytes);
  return writer.Commit();
}

std::error_code ReadWholeFile(const fs::path& path, std::string& bytes, std::size_t maxBytes) {
  // Without blocking: a FIFO or a device at the path must not hold the reader.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return LastErrno();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const auto error = LastErrno();
    ::close(fd);
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::operation_not_supported);
  }
  if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return std::make_error_code(std::errc::file_too_large);
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const auto error = LastErrno();
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    if (content.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      return std::make_error_code(std::errc::file_too_large);
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  bytes = std::move(content);
  return {};
}

}  // namespace platform
