#pragma once

// The file whose bytes a request carries: opened for reading with other writers locked out, from
// an offset, at most a given number of bytes.
#include <cstdint>
#include <string>

namespace xwire {

class BodyFile {
 public:
  BodyFile() = default;
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;
  ~BodyFile() { Close(); }

  // Opens `path` and positions it: bytes to send = the file's length from `offset` (none when the
  // offset is at or past the end), cut to `length` when that is not 0 and smaller. Throws Failure
  // with the Windows error number.
  std::uint32_t Open(const std::string& path, std::uint32_t offset, std::uint32_t length);
  // Reads exactly `size` bytes (fewer only when the file shrank). Throws Failure.
  std::size_t Read(char* buffer, std::size_t size);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The Windows error number of an errno value, for file failures.
int WindowsErrorOfErrno(int error, bool writing);

}  // namespace xwire
