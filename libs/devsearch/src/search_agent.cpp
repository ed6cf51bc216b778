/*
 * Finds the agent program next to the library, builds the one-line command it is started with, and
 * runs it to its end under a time limit. RunSearchAgent ties the steps together: path, command
 * line, split into arguments, start, then a polling loop on the given clock. Each failure on the
 * way is logged and comes back as FHA_ERROR_PROCESS, while an agent that ends by itself hands its
 * exit code through unchanged.
 */
#include "search_agent.h"

#include <signal.h>

#include <system_error>
#include <vector>

#include "findhawk_log.h"
#include "platform/command_line.h"
#include "platform/launcher.h"
#include "platform/module.h"
#include "tavfhawk/findhawk_file.h"
#include "tavfhawk/tavfhawk.h"

namespace fs = std::filesystem;

fs::path SearchAgentPath(const fs::path& modulePath) {
  fs::path windowsName = modulePath;
  windowsName.replace_extension(".exe");
  const fs::path agent = platform::MapModuleFileName(windowsName.string());
  std::error_code ec;
  // The error_code form makes a path that cannot be examined count as missing instead of throwing.
  return fs::is_regular_file(agent, ec) ? agent : fs::path();
}

std::optional<std::string> FindhawkAgentCommandLine(const fs::path& agent, const fs::path& file, WORD port,
                                                    int timeout) {
  const std::string agentText = agent.string();
  const std::string fileText = file.string();
  if (agentText.find('"') != std::string::npos || fileText.find('"') != std::string::npos) return std::nullopt;
  // Port 61000 and time-out 4 end the line with /P61000 /T4. The quotes keep a path with spaces in
  // one word when the line is split again.
  return "\"" + agentText + "\" /F\"" + fileText + "\" /P" + std::to_string(port) + " /T" + std::to_string(timeout);
}

int RunSearchAgent(const fs::path& modulePath, const fs::path& file, WORD port, int timeout, platform::Clock& clock) {
  const fs::path agent = SearchAgentPath(modulePath);
  const std::optional<std::string> commandLine =
      agent.empty() ? std::nullopt : FindhawkAgentCommandLine(agent, file, port, timeout);
  if (!commandLine) {
    findhawk_log::ProcessError("FindhawkDLL", __LINE__);
    return FHA_ERROR_PROCESS;
  }
  // The argument vector the agent's command line splits into.
  std::vector<std::string> words = platform::SplitCommandLine(*commandLine);
  const fs::path program = words.front();
  words.erase(words.begin());
  platform::Process process = platform::StartProgram(program, std::move(words));
  if (!process) {
    findhawk_log::ProcessError("FindhawkDLL", __LINE__);
    return FHA_ERROR_PROCESS;
  }
  // A time-out of 4 seconds gives a limit of 34.
  const auto limit = std::chrono::seconds(timeout) + kAgentGrace;
  const auto start = clock.Now();
  while (process.IsRunning()) {
    if (clock.Now() - start >= limit) {
      // A hung agent is ended, so the caller is never held without limit.
      if (process.Id() > 0) ::kill(process.Id(), SIGKILL);
      process.Wait();
      findhawk_log::ProcessError("FindhawkDLL", __LINE__);
      return FHA_ERROR_PROCESS;
    }
    // The limit is tested once per poll, so a hung agent may overrun it by about one interval.
    clock.SleepFor(kAgentPollInterval);
  }
  const std::optional<int> exitCode = process.ExitCode();
  if (!exitCode) {
    findhawk_log::ProcessError("FindhawkDLL", __LINE__);
    return FHA_ERROR_PROCESS;
  }
  return *exitCode;
}
