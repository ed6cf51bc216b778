#pragma once

// File sharing as Windows handles declare it, on POSIX files. A `FileShareLock` stands for a
// handle opened without write and delete sharing: an open file description lock (a shared lock
// over the whole file) on a descriptor it holds open for reading, gone when the lock is released
// or its holder ends, however it ends. `InUseElsewhere` is the one probe "may this file be written
// or replaced now?": true while any other handle holds a share lock on it, while another open
// refuses a write lease (another process has the file open: a viewer, the device still writing
// it), or while it runs as a program (ETXTBSY).
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/export.h"

namespace platform {

class PLATFORM_API FileShareLock {
 public:
  // Opens `path` for reading and takes the lock; nothing (and `error`) when the file cannot be
  // opened or locked.
  static std::optional<FileShareLock> Take(const std::filesystem::path& path, std::error_code& error);

  FileShareLock(FileShareLock&& other) noexcept;
  FileShareLock& operator=(FileShareLock&& other) noexcept;
  FileShareLock(const FileShareLock&) = delete;
  FileShareLock& operator=(const FileShareLock&) = delete;
  ~FileShareLock();

  // The descriptor the lock holds (open for reading), -1 once released.
  int Descriptor() const { return fd_; }
  // Gives the lock and the descriptor back; the handle's close.
  void Release();

 private:
  explicit FileShareLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// True while the file at `path` is held elsewhere (see above); false for a file that is free, and
// for one that does not exist or cannot be opened (nothing holds it that this side can see).
PLATFORM_API bool InUseElsewhere(const std::filesystem::path& path);

}  // namespace platform
