/*
 * Carries a full 32-bit exit code from child to parent, since a Unix exit status keeps only eight
 * bits. The parent makes a pipe and builds an environment that announces it; the child writes four
 * bytes there as it ends, and the parent reads them back. The child also returns a reduced status,
 * which is all the parent has when no whole code arrives.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "account_sid.h"
#include "exit_code_channel.h"
#include "platform/account.h"
#include "platform/exit_code.h"

extern char** environ;

namespace platform {

int ExitStatusOf(DWORD code) {
  if (code == 0) return 0;
  // A nonzero code must not look like success: 259 (0x103) gives 3, but 256 has a zero low byte
  // and gives 255.
  return (code & 0xFF) != 0 ? static_cast<int>(code & 0xFF) : 255;
}

int ReportExitCode(DWORD code) {
  const char* variable = std::getenv(kExitCodeFdVariable);
  if (variable && std::string_view(variable) == "3") {
    // Lowest byte first, the order in which TakeReportedExitCode puts them together.
    const unsigned char bytes[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                                    static_cast<unsigned char>(code >> 16), static_cast<unsigned char>(code >> 24)};
    // The variable may be set while the descriptor is not open, so this is checked before writing.
    if (::fcntl(kExitCodeFd, F_GETFD) >= 0) {
      ssize_t written = -1;
      do {
        written = ::write(kExitCodeFd, bytes, sizeof bytes);
      } while (written < 0 && errno == EINTR);
      ::close(kExitCodeFd);
    }
    ::unsetenv(kExitCodeFdVariable);
  }
  return ExitStatusOf(code);
}

ExitCodePipe OpenExitCodePipe() {
  int fds[2];
  // Close-on-exec keeps both ends from leaking into other programs that get started.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  return {fds[0], fds[1]};
}

std::vector<char*> ChildEnvironment(bool withChannel, bool systemAccount, std::vector<std::string>& storage) {
  // The '=' is part of the prefix, so a variable whose name merely begins the same way is kept.
  const std::string channel = std::string(kExitCodeFdVariable) + "=";
  const std::string account = std::string(kAccountVariable) + "=";
  std::vector<char*> result;
  for (char** entry = environ; entry && *entry; ++entry)
    if (std::strncmp(*entry, channel.c_str(), channel.size()) != 0 &&
        std::strncmp(*entry, account.c_str(), account.size()) != 0)
      result.push_back(*entry);
  // Without the reserve a second push could move the first text and leave its pointer dangling.
  storage.reserve(2);  // the pointers below point into these texts
  if (withChannel) {
    storage.push_back(channel + std::to_string(kExitCodeFd));
    result.push_back(storage.back().data());
  }
  if (systemAccount) {
    storage.push_back(account + kLocalSystemSid);
    result.push_back(storage.back().data());
  }
  result.push_back(nullptr);
  return result;
}

std::optional<int> TakeReportedExitCode(int& fd) {
  if (fd < 0) return std::nullopt;
  unsigned char bytes[4];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // The read end does not block, so an empty pipe that is still held open ends the loop instead
    // of hanging it.
    const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  ::close(fd);
  fd = -1;
  if (got != sizeof bytes) return std::nullopt;
  return static_cast<int>(static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
                          static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24);
}

}  // namespace platform
