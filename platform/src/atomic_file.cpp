#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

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

}  // namespace

AtomicFileWriter::AtomicFileWriter(const fs::path& path, const WriteOptions& options)
    : path_(path), temp_(path.string() + ".XXXXXX") {
  mode_t mode = static_cast<mode_t>(options.mode);
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  fd_ = ::mkstemp(temp_.data());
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
  if (fd_ >= 0 && ::close(fd_) != 0 && !error_) error_ = LastErrno();
  fd_ = -1;
  if (!error_ && ::rename(temp_.c_str(), path_.c_str()) != 0) error_ = LastErrno();
  if (error_) {
    Discard();
    return error_;
  }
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
