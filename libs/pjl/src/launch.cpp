// Starting programs for the drivers and the fax send program. On this platform the calling
// user's session is the interactive one: programs start as the caller, through the platform
// launcher, from an argument vector (never a shell).
#include <string>
#include <vector>

#include "debug_log.h"
#include "export_guard.h"
#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/launcher.h"
#include "platform/text.h"
#include "tavpjlkit/tavpjlkit.h"

namespace {

// LuanchProcessXPandLater: the Windows command line split by its own rules and started.
platform::Process StartCommandLine(const WCHAR* commandLine) {
  if (commandLine == nullptr || commandLine[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  const std::vector<std::u16string> words = platform::SplitCommandLine(std::u16string_view(commandLine));
  if (words.empty() || words[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return {};
  }
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(platform::WideToUtf8(words[i]));
  const std::string program = platform::WideToUtf8(words[0]);
  pjlkit::debuglog::Line("LaunchProcess: %s with %zu arguments\n", program.c_str(), arguments.size());
  platform::Process process = platform::StartProgram(program, std::move(arguments));
  if (!process) pjlkit::debuglog::Line("LaunchProcess: %s did not start (%u)\n", program.c_str(), GetLastError());
  return process;
}

}  // namespace

SUITE_EXPORT BOOL LaunchProcess_0(const WCHAR* commandLine, HANDLE* process) {
  return pjlkit::Guarded("LaunchProcess_0", FALSE, [&]() -> BOOL {
    if (process != nullptr) *process = nullptr;
    platform::Process started = StartCommandLine(commandLine);
    if (!started) return FALSE;
    // The handle is the process id; the platform keeps the process and reaps it when it ends.
    if (process != nullptr) *process = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(started.Id()));
    return TRUE;
  });
}

SUITE_EXPORT BOOL LaunchProcess(const WCHAR* commandLine, BOOL wait) {
  return pjlkit::Guarded("LaunchProcess", FALSE, [&]() -> BOOL {
    platform::Process started = StartCommandLine(commandLine);
    if (!started) return FALSE;
    if (wait && !started.Wait()) {
      pjlkit::debuglog::Line("LaunchProcess: the wait failed\n");
      return FALSE;
    }
    return TRUE;
  });
}

SUITE_EXPORT void LunchProcessActive(const WCHAR* program, const WCHAR* argument) {
  pjlkit::Guarded("LunchProcessActive", [&] {
    if (program == nullptr || program[0] == 0) return;
    std::vector<std::string> arguments;
    if (argument != nullptr) arguments.push_back(platform::WideToUtf8(argument));
    const std::string path = platform::WideToUtf8(program);
    // There are no windows to bring forward here: the program is started and left to itself.
    if (!platform::StartProgram(path, std::move(arguments)))
      pjlkit::debuglog::Line("LunchProcessActive: %s did not start\n", path.c_str());
  });
}

SUITE_EXPORT BOOL SetForegroundWindow2(HWND window) {
  return pjlkit::Guarded("SetForegroundWindow2", FALSE, [&]() -> BOOL {
    // No window system stands in for the desktop's windows on this platform.
    pjlkit::debuglog::Line("SetForegroundWindow2: %p cannot be brought forward here\n", window);
    SetLastError(window == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
    return FALSE;
  });
}
