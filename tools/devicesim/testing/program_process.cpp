/*
 * Runs a program as a child process and lets a test talk to it over three pipes. The constructor
 * spawns the child and keeps the parent's ends. Output is then read through a buffer that carries
 * what is left over from one call to the next. Wait records the exit code once the child is
 * reaped, and the destructor relies on that record to decide whether it still has to kill and
 * reap.
 */
#include "devicesim_testing/program_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "platform_testing/fresh_root.h"

extern char** environ;

namespace devicesim::testing {

using namespace std::chrono_literals;

ProgramProcess::ProgramProcess(const std::vector<std::string>& arguments)
    : ProgramProcess(platform_testing::BinaryFolder() / "devicesim", arguments) {}

ProgramProcess::ProgramProcess(const std::filesystem::path& programPath, const std::vector<std::string>& arguments) {
  int in[2], out[2], err[2];
  // O_CLOEXEC keeps the original pipe ends out of the child, while the copies made by dup2 below
  // lose the flag and stay open. Otherwise the child would hold a write end of its own standard
  // input and never see end of file there.
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  const std::string program = programPath.string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // With the child's ends closed here, reads on stdout_ and stderr_ can reach end of file once the
  // child is gone.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  stdin_ = in[1];
  stdout_ = out[0];
  stderr_ = err[0];
}

ProgramProcess::~ProgramProcess() {
  // Once Wait has reaped the child, its pid may belong to another process, so it is killed only
  // while no exit code is recorded.
  if (pid_ > 0 && !exitCode_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {stdin_, stdout_, stderr_})
    if (fd >= 0) close(fd);
}

std::optional<std::string> ProgramProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // One read may bring several lines: after "a\nb\n" this call returns "a", and the next returns
    // "b" from the buffer without polling.
    if (const auto end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watch{stdout_, POLLIN, 0};
    if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[512];
    const ssize_t size = read(stdout_, chunk, sizeof chunk);
    if (size <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<std::size_t>(size));
  }
}

std::optional<std::map<std::string, int>> ProgramProcess::ReadPorts(std::chrono::milliseconds timeout) {
  std::map<std::string, int> ports;
  const std::regex portLine("([a-z]+) [0-9.]+ ([0-9]+)");
  for (;;) {
    const auto line = ReadLine(timeout);
    if (line == "ready") return ports;
    std::smatch match;
    if (!line || !std::regex_match(*line, match, portLine)) {
      ADD_FAILURE() << "unexpected line: " << line.value_or("(none)");
      return std::nullopt;
    }
    ports[match[1]] = std::stoi(match[2]);
  }
}

void ProgramProcess::CloseStdin() {
  close(stdin_);
  stdin_ = -1;
}

void ProgramProcess::Signal(int signal) { kill(pid_, signal); }

std::optional<int> ProgramProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exitCode_ && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // The exit status can be collected just once, so it is kept in exitCode_ for later calls. A
    // child killed by SIGKILL (9) gives 137.
    if (waitpid(pid_, &status, WNOHANG) == pid_)
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else
      std::this_thread::sleep_for(10ms);
  }
  return exitCode_;
}

// Reads to end of file, so it blocks for as long as a process holds the other end open.
std::string ProgramProcess::Stderr() {
  std::string text;
  char chunk[512];
  ssize_t size;
  while ((size = read(stderr_, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(size));
  return text;
}

}  // namespace devicesim::testing
