/*
 * Turns a host name, a user record and a password into what is needed to start a monitor: UTF-8
 * arguments plus an optional line for its standard input. The password goes through standard input
 * and is kept out of the argument list.
 */
#include "rollout_ui/monitor_command_line.h"

#include "platform/text.h"

namespace rollout {
namespace {

// A fixed field of the user record, up to its first NUL.
template <std::size_t N>
std::u16string Field(const WCHAR (&field)[N]) {
  // N bounds the scan, so a field filled to its last character without a NUL is taken whole.
  std::size_t length = 0;
  while (length < N && field[length] != 0) ++length;
  return std::u16string(field, length);
}

}  // namespace

std::optional<MonitorLaunch> WatchpostCommandLine(const std::u16string& host, const AuthenticationUserInfoW& user,
                                                  const std::u16string& password) {
  // An overlong password gives no launch at all; it is not cut short.
  if (password.size() > kMonitorPasswordMax) return std::nullopt;
  const std::u16string userName = Field(user.UserName);
  const std::u16string displayName = Field(user.DisplayName);
  MonitorLaunch launch;
  launch.arguments = {"-i",
                      "--host",
                      platform::WideToUtf8(host),
                      "--uname",
                      platform::WideToUtf8(displayName.empty() ? userName : displayName),
                      "--uid",
                      platform::WideToUtf8(userName)};
  // Unlike the arguments, this line is ANSI. An empty password adds no line.
  if (!password.empty()) launch.standardInput = platform::WideToAnsi(password) + "\n";
  return launch;
}

}  // namespace rollout
