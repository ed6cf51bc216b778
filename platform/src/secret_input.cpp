#include "platform/secret_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/poll_until.h"

namespace platform {

std::optional<std::string> ReadSecretLine(std::size_t maxBytes, std::chrono::milliseconds timeout, int fd,
                                          bool* tooLong) {
  if (tooLong != nullptr) *tooLong = false;
  if (fd < 0 || ::isatty(fd) || errno == EBADF) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  // One byte a read, so nothing beyond the line is taken from a shared input.
  for (;;) {
    const int ready = PollUntil(fd, POLLIN, deadline);
    if (ready <= 0) return std::nullopt;
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // the end, or a failed read
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (line.size() == maxBytes) {
      if (tooLong != nullptr) *tooLong = true;
      return std::nullopt;
    }
    line += c;
  }
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace platform
