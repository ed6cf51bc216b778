#pragma once

// The launcher's side of the exit code channel (platform/exit_code.h). Private to the platform
// layer.
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr int kExitCodeFd = 3;

// A pipe for one child: `read` is kept by the Process (non-blocking), `write` goes to the child as
// descriptor 3. Both -1 when the pipe cannot be made (the child then reports by status only).
struct ExitCodePipe {
  int read = -1;
  int write = -1;
};
ExitCodePipe OpenExitCodePipe();

// The caller's environment without the channel's and the account's variables, then
// "PLATFORM_EXIT_CODE_FD=3" when `withChannel` and the local system account's mark when
// `systemAccount`; `storage` keeps the texts the pointers point into.
std::vector<char*> ChildEnvironment(bool withChannel, bool systemAccount, std::vector<std::string>& storage);

// The code the ended child wrote into the channel, if it wrote a whole one. Closes `fd`.
std::optional<int> TakeReportedExitCode(int& fd);

}  // namespace platform
