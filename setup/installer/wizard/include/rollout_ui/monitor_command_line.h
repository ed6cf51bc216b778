#pragma once

// What the installer hands the device monitor in its install mode: the argument vector
// {"-i", "--host", address, "--uname", name, "--uid", id} and the password as one line on its
// standard input (in the ANSI code page), never on the command line. Without a password the input
// is empty, so the monitor never reads the installer's own standard input.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tavugate/tavugate.h"

namespace rollout {

// The longest password the monitor takes; a longer one ends its install mode with 13.
inline constexpr std::size_t kMonitorPasswordMax = 28;
// The monitor's exit code for parameters it refuses.
inline constexpr int kMonitorInvalidParameters = 13;

struct MonitorLaunch {
  std::vector<std::string> arguments;  // UTF-8
  std::string standardInput;
};

// The launch for device `host` and the user of `user` (its display name, or its user name when
// that is empty); nullopt for a password the monitor would refuse.
std::optional<MonitorLaunch> WatchpostCommandLine(const std::u16string& host, const AuthenticationUserInfoW& user,
                                                  const std::u16string& password);

}  // namespace rollout
