/*
 * Starts programs and opens targets with the desktop's default handler, through a replaceable
 * Runner. StartProgram and OpenWithDefaultProgram only fill a LaunchRequest and hand it to the
 * current runner: the spawning one, unless a ScopedRunner has put another in its place, such as
 * the scripted one that records requests and answers with chosen exit codes. The spawning runner
 * checks the request, finds the executable and sets up the child's descriptors, signals and
 * environment. Ending a process by its id bypasses the runners and goes straight to the system.
 */
#include "platform/launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/error.h"
#include "exit_code_channel.h"
#include "platform/module.h"
#include "process_state.h"

extern char** environ;

namespace fs = std::filesystem;

namespace platform {
namespace {

// Null means no replacement is set. The pointer owns nothing, so a replacement must outlive the
// time it is set.
std::atomic<Runner*> g_runner{nullptr};

DWORD SpawnError(int error) {
  switch (error) {
    case EAGAIN:
      return ERROR_NOT_ENOUGH_MEMORY;  // no process could be made
    case E2BIG:
    case ENAMETOOLONG:
      return ERROR_INVALID_PARAMETER;
  }
  return ErrorFromErrno(error);
}

// C strings end at the first NUL, so text holding one would reach the child cut short; callers
// refuse it instead.
bool HasNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// An executable file named `name` (without regard to case) in the absolute folders of PATH; relative entries (the
// working folder among them) are skipped.
fs::path FindInPath(const std::string& name) {
  const char* variable = std::getenv("PATH");
  const std::string_view path = (variable && *variable) ? variable : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // For "/a:/b", size 5, start goes 0, 3, 6 and the loop ends. An empty entry gives an empty path,
  // which is not absolute and is skipped.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    const fs::path folder(path.substr(start, end - start));
    start = end + 1;
    if (!folder.is_absolute()) continue;
    const fs::path candidate = folder / name;
    std::error_code ec;
    // The exact name is tried first and the folder is listed only on a miss. Folder order still
    // outranks spelling: a match in other case wins over an exact one in a later folder.
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    // Program names match without case, as on Windows ("RUNDLL32" starts rundll32).
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
      if (!AsciiEqualsNoCase(entry.path().filename().string(), name)) continue;
      if (entry.is_regular_file(ec) && ::access(entry.path().c_str(), X_OK) == 0) return entry.path();
    }
  }
  return {};
}

// posix_spawn with a clean signal state and no inherited descriptors beyond 0, 1 and 2.
Process Spawn(const fs::path& executable, const std::vector<std::string>& argv, const LaunchRequest& request) {
  int inputFd = -1;
  if (request.standardInput) {
    inputFd = StartInputFeed(*request.standardInput);
    if (inputFd < 0) return Process();
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The child carries out these actions in the order they are added. Both dup2 steps must precede
  // the closefrom, which closes the original descriptors.
  if (inputFd >= 0) posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  ExitCodePipe exitPipe = OpenExitCodePipe();
  if (exitPipe.write >= 0) posix_spawn_file_actions_adddup2(&actions, exitPipe.write, kExitCodeFd);
  // The child changes folder before it executes the program. Callers pass an absolute executable,
  // so this does not alter which file runs.
  if (!request.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.workingFolder.c_str());
  // Without an exit code pipe the launch still goes ahead, and closing then starts right after
  // standard error.
  posix_spawn_file_actions_addclosefrom_np(&actions, exitPipe.write >= 0 ? kExitCodeFd + 1 : STDERR_FILENO + 1);
  sigset_t signals;
  sigemptyset(&signals);
  // Blocked and ignored signals would otherwise carry over into the new program, so the mask is
  // emptied and the dispositions are reset.
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  // These pointers borrow from argv, which must stay unchanged until posix_spawn returns.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environmentTexts;
  std::vector<char*> environment = ChildEnvironment(exitPipe.write >= 0, request.systemAccount, environmentTexts);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, args.data(), environment.data());
  // While this process held the write end, the read end could not reach end of file after the
  // child is gone.
  if (exitPipe.write >= 0) ::close(exitPipe.write);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The child has its copy; without ours the feeder sees a broken pipe once the child is gone.
  if (inputFd >= 0) ::close(inputFd);
  if (error != 0) {
    if (exitPipe.read >= 0) ::close(exitPipe.read);
    SetLastError(SpawnError(error));
    return Process();
  }
  return Process(std::make_unique<Process::State>(pid, exitPipe.read));
}

bool CheckCommon(const LaunchRequest& request) {
  if (HasNul(request.workingFolder.native())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::error_code ec;
  if (!request.workingFolder.empty() && !fs::is_directory(request.workingFolder, ec)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  return true;
}

Process StartRequested(const LaunchRequest& request) {
  const fs::path program = MapModuleFileName(request.program.string());
  if (program.empty() || HasNul(program.native())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Process();
  }
  for (const std::string& argument : request.arguments) {
    if (HasNul(argument)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return Process();
    }
  }
  if (!CheckCommon(request)) return Process();
  // A Windows drive ("C:\\...", "C:...") has no place here, and a relative path would depend on
  // the working folder: neither is run.
  const std::string& named = request.program.native();
  // Setting bit 0x20 folds ASCII capitals, so 'C' (0x43) becomes 'c' (0x63). The test uses the
  // name as requested, before mapping.
  const bool drive = named.size() >= 2 && ((named[0] | 0x20) >= 'a' && (named[0] | 0x20) <= 'z') && named[1] == ':';
  if (drive || (program.has_parent_path() && !program.is_absolute())) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return Process();
  }
  // Only a bare name is searched for; one with a folder part is absolute by now and used as it is.
  const fs::path executable = program.has_parent_path() ? program : FindInPath(program.string());
  if (executable.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return Process();
  }
  // The child sees the mapped name as its first argument, not the path found: "RUNDLL32" stays so
  // even when rundll32 is run.
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), request.arguments.begin(), request.arguments.end());
  return Spawn(executable, argv, request);
}

Process OpenRequested(const LaunchRequest& request) {
  if (request.target.empty() || HasNul(request.target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Process();
  }
  if (!CheckCommon(request)) return Process();
  const fs::path opener = FindInPath("xdg-open");
  if (opener.empty()) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return Process();
  }
  return Spawn(opener, {"xdg-open", request.target}, request);
}

class SpawningRunner final : public Runner {
 public:
  Process Run(const LaunchRequest& request) override {
    return request.kind == LaunchRequest::Kind::Open ? OpenRequested(request) : StartRequested(request);
  }
};

}  // namespace

Runner::~Runner() = default;

Runner& RealRunner() {
  static SpawningRunner runner;
  return runner;
}

Runner& CurrentRunner() {
  Runner* runner = g_runner.load();
  return runner ? *runner : RealRunner();
}

// Scopes must end in reverse order of their start, since each puts back the runner it found;
// otherwise a pointer to an ended one could return.
ScopedRunner::ScopedRunner(Runner& runner) : previous_(g_runner.exchange(&runner)) {}
ScopedRunner::~ScopedRunner() { g_runner.store(previous_); }

ScriptedRunner::ScriptedRunner(int exitCode)
    : answer_([exitCode](const LaunchRequest&) { return std::optional<int>(exitCode); }) {}

void ScriptedRunner::SetAnswer(Answer answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::vector<LaunchRequest> ScriptedRunner::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

Process ScriptedRunner::Run(const LaunchRequest& request) {
  Answer answer;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // The answer is copied and then called outside the lock, so one that calls SetAnswer or
    // Requests does not wait on a lock its own thread holds. The request is recorded even if the
    // answer is none.
    answer = answer_;
  }
  const std::optional<int> exitCode = answer(request);
  if (!exitCode) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return Process();
  }
  return Process::Finished(*exitCode);
}

Process StartProgram(const fs::path& program, std::vector<std::string> arguments, StartOptions options) {
  LaunchRequest request;
  request.program = program;
  request.arguments = std::move(arguments);
  request.workingFolder = std::move(options.workingFolder);
  request.standardInput = std::move(options.standardInput);
  request.systemAccount = options.systemAccount;
  return CurrentRunner().Run(request);
}

bool TerminateProgramProcess(int processId, const fs::path& program) {
  if (processId <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A pidfd stays bound to one process. If that process ends and its id is reused after this
  // point, the signal fails and does not reach the newcomer.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, processId, 0));
  if (pidfd < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::error_code ec;
  const fs::path running = fs::read_symlink("/proc/" + std::to_string(processId) + "/exe", ec);
  // The exe link names the resolved file, so the wanted path has its links resolved too; a path
  // through a link would not match otherwise.
  const fs::path wanted = fs::canonical(MapModuleFileName(program.string()), ec);
  bool ended = false;
  // Two failed lookups would compare equal, so empty paths are refused first.
  if (running.empty() || wanted.empty() || running != wanted) {
    SetLastError(ERROR_ACCESS_DENIED);
  } else if (::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0) != 0) {
    SetLastError(ErrorFromErrno(errno));
  } else {
    // SIGTERM can be handled or ignored: true means the signal was sent, not that the process is
    // gone.
    ended = true;
  }
  ::close(pidfd);
  return ended;
}

Process OpenWithDefaultProgram(std::string target, fs::path workingFolder) {
  LaunchRequest request;
  request.kind = LaunchRequest::Kind::Open;
  request.target = std::move(target);
  request.workingFolder = std::move(workingFolder);
  return CurrentRunner().Run(request);
}

}  // namespace platform
