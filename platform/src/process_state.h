#pragma once

// What a Process owns: the child's id and its exit code once reaped. Private to the platform
// layer.
#include <sys/types.h>

#include <mutex>
#include <optional>
#include <string>

#include "platform/launcher.h"

namespace platform {

// Makes the pipe for a child's standard input and feeds `bytes` into it on a thread of its own,
// which closes it when all is written or the child has ended or closed its input; dropping the
// Process does not cut the child's input short. Returns the read end for the child (the caller
// closes it once the child has it), or -1 with the last error set.
int StartInputFeed(std::string bytes);

struct Process::State {
  // `exitCodeFd`: the read end of the child's exit code channel, or -1.
  State(pid_t childPid, int exitCodeFd);
  explicit State(int finishedExitCode, bool /*finished*/);
  ~State();

  // Reaps the child when it has ended; true once the exit code is known.
  bool Poll();

  const pid_t pid;
  std::mutex mutex;
  std::optional<int> exitCode;
  int exitCodeFd = -1;
};

}  // namespace platform
