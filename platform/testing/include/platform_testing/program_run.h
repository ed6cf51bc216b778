#pragma once

// A program of the build folder started as a user starts it, under a platform root of the test's
// choosing and with nothing on its standard input: what it wrote to standard error, and how it
// ended (its exit code, or 128 and the signal that ended it).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform_testing/fresh_root.h"

extern char** environ;

namespace platform_testing {

struct ProgramRun {
  std::string said;  // standard error
  int status = -1;

  // The lines of standard error that begin with "<program>: " (the toolkit may warn on lines of
  // its own).
  std::vector<std::string> LinesOf(const std::string& program) const {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < said.size();) {
      const std::size_t end = std::min(said.find('\n', at), said.size());
      if (said.compare(at, program.size() + 2, program + ": ") == 0) lines.push_back(said.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
};

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& root) {
  std::vector<std::string> words{(BinaryFolder() / program).string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string rootSetting = std::string(platform::kRootVariable) + "=" + root.string();
  std::vector<std::string> settings{rootSetting};
  const std::string prefix = std::string(platform::kRootVariable) + "=";
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) settings.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);

  ProgramRun run;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  char chunk[512];
  for (ssize_t n; spawned == 0 && (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;) run.said.append(chunk, n);
  ::close(pipe[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace platform_testing
