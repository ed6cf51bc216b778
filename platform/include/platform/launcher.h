#pragma once

// Starting programs and opening files or URLs with their default program.
//
// Every start goes through one replaceable Runner. The real runner spawns the program with an
// argument vector (never through a shell); a test installs its own with ScopedRunner to see what
// was started and to answer with an exit code. A secret is never put on a command line: pass it
// as `standardInput`.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/export.h"

namespace platform {

struct LaunchRequest {
  enum class Kind {
    Start,  // run `program` with `arguments`
    Open,   // open `target` (a file or URL) with the user's default program
  };
  Kind kind = Kind::Start;
  // Start: the program as the caller names it; "Watchpost.exe" maps to Watchpost as module names
  // do. A bare name is looked up through PATH, never in the working folder. A path must be
  // absolute: a relative one, or one on a Windows drive ("C:\\Program Files\\..."), is never run
  // (ERROR_PATH_NOT_FOUND).
  std::filesystem::path program;
  std::vector<std::string> arguments;   // Start: argv[1...], UTF-8
  std::string target;                   // Open: the file or URL
  std::filesystem::path workingFolder;  // empty: the caller's
  // Bytes written to the program's standard input, which is then closed. Without it the program
  // inherits the caller's standard input.
  std::optional<std::string> standardInput;
  // Start: the program runs as the local system account (platform/account.h), as a print server
  // runs its despool program.
  bool systemAccount = false;
};

// A started process. Owns its handle: destroying it neither ends the process (as closing a
// Windows process handle does not) nor cuts its standard input short. Thread-safe.
class PLATFORM_API Process {
 public:
  Process();  // no process: what a failed start answers
  ~Process();
  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;

  // A process that has already ended with `exitCode` (what a scripted runner answers).
  static Process Finished(int exitCode);

  explicit operator bool() const;
  int Id() const;  // the process id; 0 for a finished stand-in or no process

  // Whether it still runs (STILL_ACTIVE). False for no process.
  bool IsRunning();
  // The exit code once it has ended; a process ended by a signal gives 128 + the signal number.
  std::optional<int> ExitCode();
  // Waits until it ends or `timeout` has passed on `clock`; true when it has ended.
  bool WaitFor(Clock::Duration timeout, Clock& clock = SystemClock());
  // Waits without limit; false for no process.
  bool Wait();

  // What a runner of the platform layer builds; opaque outside it.
  struct State;
  explicit Process(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

class PLATFORM_API Runner {
 public:
  virtual ~Runner();
  // Starts what `request` asks for; no process (and the last error set) when it cannot.
  virtual Process Run(const LaunchRequest& request) = 0;
};

// The runner that really starts programs. Open runs xdg-open with the target; where there is no
// xdg-open it fails with ERROR_NO_ASSOCIATION.
PLATFORM_API Runner& RealRunner();

// The runner in use (the real one unless a ScopedRunner is alive).
PLATFORM_API Runner& CurrentRunner();

// Installs `runner` for the life of this object, then restores the one before.
class PLATFORM_API ScopedRunner {
 public:
  explicit ScopedRunner(Runner& runner);
  ~ScopedRunner();
  ScopedRunner(const ScopedRunner&) = delete;
  ScopedRunner& operator=(const ScopedRunner&) = delete;

 private:
  Runner* previous_;
};

// A runner for tests: records every request and answers with a finished process. The answer is
// the exit code given, or what `SetAnswer`'s function returns (nullopt: the start fails with
// ERROR_FILE_NOT_FOUND). Thread-safe.
class PLATFORM_API ScriptedRunner : public Runner {
 public:
  using Answer = std::function<std::optional<int>(const LaunchRequest&)>;
  explicit ScriptedRunner(int exitCode = 0);
  void SetAnswer(Answer answer);
  std::vector<LaunchRequest> Requests() const;
  Process Run(const LaunchRequest& request) override;

 private:
  mutable std::mutex mutex_;
  Answer answer_;
  std::vector<LaunchRequest> requests_;
};

struct StartOptions {
  std::filesystem::path workingFolder;
  std::optional<std::string> standardInput;
  bool systemAccount = false;
};

// Waits until the child process `processId` (the Id of a Process this process started) has
// ended; returns at once when it is no child of this process (any more).
PLATFORM_API void WaitForChildProcess(int processId);

// Ends the process `processId` (SIGTERM) only when its executable (/proc/<pid>/exe) is the file
// `program` names (mapped as a start maps it); the process is held by a pidfd from the check to
// the signal, so a reused id is never hit. False with the last error set: ERROR_INVALID_PARAMETER
// for no such process, ERROR_ACCESS_DENIED when it runs another program.
PLATFORM_API bool TerminateProgramProcess(int processId, const std::filesystem::path& program);

// Starts `program` with `arguments` through the current runner.
PLATFORM_API Process StartProgram(const std::filesystem::path& program, std::vector<std::string> arguments,
                                  StartOptions options = {});

// Opens a file or URL with the user's default program through the current runner.
PLATFORM_API Process OpenWithDefaultProgram(std::string target, std::filesystem::path workingFolder = {});

}  // namespace platform
