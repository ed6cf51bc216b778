// The program Rollout started under a platform root it must refuse: it says why in one line and
// ends with ERROR_ACCESS_DENIED before it opens a window, as the suite's other programs do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

namespace {

// Runs Rollout under `root` with its standard error in `log`; its exit status (128 + the signal
// when it died).
int RunRollout(const fs::path& root, const fs::path& log) {
  // The child gets this process's environment without its own root variable, then one new entry
  // for `root`. Leaving the old entry in would give the child two values for the same name. The
  // "=" in the comparison keeps variables whose names merely begin with the same letters.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (!std::string_view(*variable).starts_with(std::string(platform::kRootVariable) + "="))
      environment.emplace_back(*variable);
  environment.push_back(std::string(platform::kRootVariable) + "=" + root.string());
  // These pointers lead into the strings of `environment`, so that vector must be complete before
  // this loop and must live until the spawn. The null pointer ends the list.
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string program = (platform_testing::BinaryFolder() / "Rollout").string();
  char* argv[] = {program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  // posix_spawn returns its error number. A failed start becomes -1, which no exit status (0 to
  // 255) can equal.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ProgramStart, UnderARefusedRootSaysWhyAndFails) {
  const fs::path base = platform_testing::CurrentRoot();
  const fs::path elsewhere = base / "elsewhere";
  fs::create_directory(elsewhere);
  struct Case {
    const char* what;
    fs::path root;
  };
  std::vector<Case> cases;
  for (const unsigned mode : {0777u, 0775u}) {
    const fs::path open = base / ("mode" + std::to_string(mode));
    fs::create_directory(open);
    // The mode is set by chmod because the umask cuts what create_directory gives: under 022 the
    // folder would be 0755.
    ASSERT_EQ(::chmod(open.c_str(), mode), 0);
    cases.push_back({mode == 0777 ? "a root of mode 0777" : "a root of mode 0775", open});
  }
  const fs::path linked = base / "linked-run";
  fs::create_directory(linked);
  // With mode 0700 the root itself gives no ground for refusal, which leaves the linked run folder
  // as the reason.
  ASSERT_EQ(::chmod(linked.c_str(), 0700), 0);
  fs::create_directory_symlink(elsewhere, linked / "run");
  cases.push_back({"its run folder a link", linked});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path log = base / "rollout.log";
    EXPECT_EQ(RunRollout(c.root, log), 5);  // ERROR_ACCESS_DENIED
    const std::string said = FileText(log);
    // rfind with position 0 matches only at the start of the text.
    EXPECT_EQ(said.rfind("Rollout: ", 0), 0u) << said;
    EXPECT_NE(said.find(c.root.string()), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  // Nothing may have been written through the link before the refusal.
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
