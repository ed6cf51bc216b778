#pragma once

// The devicesim program (or another program) run as a script runs it: a separate process from
// the build folder, with pipes on its standard input, output and error.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devicesim::testing {

class ProgramProcess {
 public:
  explicit ProgramProcess(const std::vector<std::string>& arguments);
  ProgramProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // The next line of standard output, or nothing when none comes within `timeout`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
  // The port lines ("NAME ADDR PORT") up to "ready", by name; nothing for another line or none.
  std::optional<std::map<std::string, int>> ReadPorts(std::chrono::milliseconds timeout);

  void CloseStdin();
  void Signal(int signal);
  // The exit code (128 + signal when killed), or nothing while it still runs after `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  std::string Stderr();

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1, stderr_ = -1;
  std::string buffered_;
  std::optional<int> exitCode_;
};

}  // namespace devicesim::testing
