/*
 * Holds a file in different ways and checks that platform::InUseElsewhere sees the hold and sees
 * it end. A Holder starts another program and, when asked, blocks on a pipe until that program
 * reports that it has the file, so the check cannot run too early. Killing the holder also reaps
 * it, so its descriptors and locks are gone before the same question is asked again. One test
 * takes the lock in its own process instead, to follow a lock through a move and a release.
 */
#include "platform/file_share.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform_testing/fresh_root.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A program the test starts and kills; it holds the file from the moment it says so.
class Holder {
 public:
  // Starts `program` with `arguments`; with `waitForReady`, until it writes its first line.
  Holder(const fs::path& program, std::vector<std::string> arguments, bool waitForReady) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the new program, while the copy that dup2 puts on
    // standard output stays open. With the parent's write end closed too, a helper that dies early
    // gives the read an end of file instead of blocking it.
    EXPECT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // The program name goes in before any pointer is taken, because inserting moves the strings
    // and would leave argv dangling.
    arguments.insert(arguments.begin(), program.filename().string());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char line[8] = {};
    // The helper's "ready\n" is six bytes, flushed in one go.
    if (waitForReady) EXPECT_EQ(::read(pipeFds[0], line, 6), 6);
    ::close(pipeFds[0]);
  }
  ~Holder() { Kill(); }
  // The holder dies at once, without cleaning up.
  void Kill() {
    // A process id of 0 would make kill signal the test's own process group. The check also lets
    // the destructor follow an explicit Kill.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

fs::path Helper() { return platform::ModulePath(nullptr).parent_path() / "platform_file_share_helper"; }

class FileShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = platform_testing::CurrentRoot();
    file_ = folder_ / "page.jpg";
    std::ofstream(file_) << "scan";
  }
  fs::path folder_, file_;
};

TEST_F(FileShareTest, AFileNobodyHoldsIsFree) {
  EXPECT_FALSE(platform::InUseElsewhere(file_));
  EXPECT_FALSE(platform::InUseElsewhere(folder_ / "missing.jpg"));
}

TEST_F(FileShareTest, AShareLockHoldsUntilItsHolderDies) {
  Holder holder(Helper(), {"lock", file_.string()}, true);
  EXPECT_TRUE(platform::InUseElsewhere(file_));
  holder.Kill();
  EXPECT_FALSE(platform::InUseElsewhere(file_));
}

TEST_F(FileShareTest, AShareLockInThisProcessHoldsUntilReleased) {
  std::error_code error;
  auto lock = platform::FileShareLock::Take(file_, error);
  ASSERT_TRUE(lock.has_value()) << error.message();
  EXPECT_GE(lock->Descriptor(), 0);
  EXPECT_TRUE(platform::InUseElsewhere(file_));
  // Two readers may both hold the file.
  auto second = platform::FileShareLock::Take(file_, error);
  EXPECT_TRUE(second.has_value()) << error.message();
  second.reset();
  // Moved, the lock goes with its new owner.
  platform::FileShareLock moved = std::move(*lock);
  // This destroys the moved-from lock, which must not release what the new owner holds.
  lock.reset();
  EXPECT_TRUE(platform::InUseElsewhere(file_));
  moved.Release();
  EXPECT_EQ(moved.Descriptor(), -1);
  EXPECT_FALSE(platform::InUseElsewhere(file_));
  EXPECT_FALSE(platform::FileShareLock::Take(folder_ / "missing.jpg", error).has_value());
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST_F(FileShareTest, AFileMerelyOpenInAnotherProcessIsInUse) {
  Holder holder(Helper(), {"open", file_.string()}, true);
  EXPECT_TRUE(platform::InUseElsewhere(file_));
  holder.Kill();
  EXPECT_FALSE(platform::InUseElsewhere(file_));
}

TEST_F(FileShareTest, ARunningProgramIsInUse) {
  const fs::path program = folder_ / "viewer";
  fs::copy_file("/bin/sleep", program);
  fs::permissions(program, fs::perms::owner_all);
  EXPECT_FALSE(platform::InUseElsewhere(program));
  // sleep writes nothing, so there is no ready line to wait for.
  Holder running(program, {"30"}, false);
  // Once it runs its file is busy; until then the lease sees the starting process hold it.
  EXPECT_TRUE(platform::InUseElsewhere(program));
  running.Kill();
  EXPECT_FALSE(platform::InUseElsewhere(program));
}

}  // namespace
