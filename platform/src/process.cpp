#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "exit_code_channel.h"
#include "platform/error.h"
#include "process_state.h"

namespace platform {
namespace {

// Children whose Process was destroyed while they ran: reaped later so they do not stay zombies.
std::mutex g_orphansMutex;
std::vector<pid_t> g_orphans;

void ReapOrphans() {
  std::lock_guard lock(g_orphansMutex);
  std::erase_if(g_orphans, [](pid_t pid) {
    int status = 0;
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
  });
}

void Adopt(pid_t pid) {
  std::lock_guard lock(g_orphansMutex);
  g_orphans.push_back(pid);
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

// --- Standard input ---

int StartInputFeed(std::string bytes) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  const int writeFd = fds[1];
  try {
    std::thread([writeFd, bytes = std::move(bytes)] {
      // A child that ended makes the write fail with EPIPE; the signal stays blocked on this
      // thread and is dropped with it.
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
      std::size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = ::write(writeFd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
          done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
          break;
        }
      }
      ::close(writeFd);
    }).detach();
  } catch (const std::system_error&) {
    ::close(fds[0]);
    ::close(fds[1]);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  return fds[0];
}

// --- Process::State ---

Process::State::State(pid_t childPid, int exitCodeFd) : pid(childPid), exitCodeFd(exitCodeFd) { ReapOrphans(); }

Process::State::State(int finishedExitCode, bool) : pid(0), exitCode(finishedExitCode) {}

Process::State::~State() {
  if (pid > 0 && !Poll()) Adopt(pid);
  if (exitCodeFd >= 0) ::close(exitCodeFd);
  ReapOrphans();
}

bool Process::State::Poll() {
  std::lock_guard lock(mutex);
  if (exitCode) return true;
  int status = 0;
  const pid_t result = ::waitpid(pid, &status, WNOHANG);
  if (result == pid) {
    // A whole code the child reported counts over its 8-bit status.
    const std::optional<int> reported = WIFEXITED(status) ? TakeReportedExitCode(exitCodeFd) : std::nullopt;
    exitCode = reported ? *reported : ExitCodeOf(status);
  } else if (result < 0 && errno == ECHILD) {
    // Reaped elsewhere: it has ended, with no code to tell.
    exitCode = -1;
  }
  return exitCode.has_value();
}

// --- Process ---

Process::Process() = default;
Process::Process(std::unique_ptr<State> state) : state_(std::move(state)) {}
Process::~Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

Process Process::Finished(int exitCode) { return Process(std::make_unique<State>(exitCode, true)); }

Process::operator bool() const { return state_ != nullptr; }

int Process::Id() const { return state_ ? state_->pid : 0; }

bool Process::IsRunning() { return state_ && !state_->Poll(); }

std::optional<int> Process::ExitCode() {
  if (!state_ || !state_->Poll()) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  return state_->exitCode;
}

bool Process::WaitFor(Clock::Duration timeout, Clock& clock) {
  if (!state_) return false;
  const auto deadline = clock.Now() + timeout;
  Clock::Duration step(1);
  for (;;) {
    if (state_->Poll()) return true;
    const auto now = clock.Now();
    if (now >= deadline) return false;
    clock.SleepFor(std::min(step, std::chrono::ceil<Clock::Duration>(deadline - now)));
    step = std::min(step * 2, Clock::Duration(50));
  }
}

bool Process::Wait() {
  if (!state_) return false;
  if (state_->pid > 0) {
    // Wait without reaping, so no lock is held while blocked; Poll reaps.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
  }
  return state_->Poll();
}

void WaitForChildProcess(int processId) {
  if (processId <= 0) return;
  // Without reaping: the Process that owns the child, or the orphan list, reaps it.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(processId), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
