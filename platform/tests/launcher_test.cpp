/*
 * Starts real programs through platform::StartProgram and checks what reached them, how they ended
 * and which requests are refused. The echo helper writes its arguments, working folder, inherited
 * descriptors and input into a folder, and the tests read those files after waiting for it. The
 * last two tests put a scripted runner in place of the real one, so starts are recorded and
 * answered without running anything. Tests that change PATH or the working folder put it back, as
 * both belong to the whole process.
 */
#include "platform/launcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/error.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/scoped_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform_testing::BinaryFolder;
using platform_testing::CurrentRoot;
using platform_testing::ScopedEnv;

namespace {

// A missing file gives an empty string, just as an empty one does.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

fs::path Helper() { return BinaryFolder() / "platform_echo_helper"; }

// May be called repeatedly in a test: the folder is made on the first call and merely named after
// that.
fs::path OutFolder() {
  const fs::path out = CurrentRoot() / "out";
  fs::create_directories(out);
  return out;
}

TEST(Launcher, ReportsTheExitCode) {
  platform::Process process = platform::StartProgram("/bin/sh", {"-c", "exit 3"});
  ASSERT_TRUE(process);
  EXPECT_GT(process.Id(), 0);
  EXPECT_TRUE(process.Wait());
  EXPECT_EQ(process.ExitCode(), 3);
  EXPECT_FALSE(process.IsRunning());
}

TEST(Launcher, PassesArgumentsWorkingFolderAndStandardInputUnchanged) {
  const fs::path out = OutFolder();
  const fs::path work = CurrentRoot() / "work folder";
  fs::create_directories(work);
  // A descriptor without close-on-exec must still not reach the child.
  const int leaky = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaky, 0);

  const std::vector<std::string> arguments = {
      "a b", "", "quote\"d", "back\\slash\\", "$HOME;`ls`|*", "d\xC3\xA9j\xC3\xA0"};
  std::string input = "secret\n";
  // The length is given because the text starts with a NUL, which would otherwise end it at once:
  // one NUL and six letters make 7.
  input += std::string("\0binary", 7);
  // The first two arguments are for the helper itself; it records those that follow.
  std::vector<std::string> argv = {out.string(), "stdin"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());

  platform::Process process = platform::StartProgram(Helper(), argv, {work, input});
  ASSERT_TRUE(process);
  ASSERT_TRUE(process.Wait());
  ::close(leaky);
  EXPECT_EQ(process.ExitCode(), 0);

  std::string expectedArgs;
  // The NUL after each argument keeps the empty one visible, as a NUL of its own.
  for (const std::string& arg : arguments) expectedArgs += arg + '\0';
  EXPECT_EQ(ReadFile(out / "args"), expectedArgs);
  EXPECT_EQ(fs::path(ReadFile(out / "cwd")), work);
  EXPECT_EQ(ReadFile(out / "stdin"), input);
  // The descriptor opened above stayed open during the start, so it would be listed here had the
  // child inherited it.
  EXPECT_EQ(ReadFile(out / "fds"), "");
}

TEST(Launcher, FeedsLargeInputAndSurvivesAChildThatIgnoresIt) {
  const fs::path out = OutFolder();
  // One mebibyte is more than a pipe holds by default, so writing has to go on while the child
  // reads.
  std::string big(1 << 20, 'x');
  // Each block of 4096 bytes starts with its own number, 0 to 255, so a lost or swapped block
  // shows in the comparison.
  for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i / 4096);

  platform::Process reader = platform::StartProgram(Helper(), {out.string(), "stdin"}, {{}, big});
  ASSERT_TRUE(reader.Wait());
  EXPECT_EQ(ReadFile(out / "stdin"), big);

  // Exits without reading: the feeder meets a broken pipe, which must not kill us.
  platform::Process ignorer = platform::StartProgram("/bin/sh", {"-c", "exit 0"}, {{}, big});
  ASSERT_TRUE(ignorer.Wait());
  EXPECT_EQ(ignorer.ExitCode(), 0);

  // Dropping the handle neither waits for a child that does not read, nor cuts the input of
  // one that does.
  const int sleeper = platform::StartProgram("/bin/sleep", {"1000"}, {{}, big}).Id();
  ASSERT_GT(sleeper, 0);
  // An answer of 0 means the process was still there after its handle had gone.
  EXPECT_EQ(::kill(sleeper, SIGKILL), 0);
  // Removes the first reader's record, so the comparison below cannot pass on old content.
  fs::remove(out / "stdin");
  // The handle is a temporary that dies at the end of this statement; only the process id is kept,
  // for waitpid.
  const int dropped = platform::StartProgram(Helper(), {out.string(), "stdin"}, {{}, big}).Id();
  ASSERT_GT(dropped, 0);
  ::waitpid(dropped, nullptr, 0);
  EXPECT_EQ(ReadFile(out / "stdin"), big);
}

TEST(Launcher, WaitsWithATimeOutOnTheClockGiven) {
  platform::Process process = platform::StartProgram("/bin/sleep", {"1000"});
  ASSERT_TRUE(process);
  platform::ManualClock clock;
  const auto start = clock.Now();
  EXPECT_FALSE(process.WaitFor(30s, clock));
  // The 30 seconds must pass on the clock handed in, not on the system's.
  EXPECT_GE(clock.Now() - start, 30s);
  EXPECT_TRUE(process.IsRunning());
  EXPECT_EQ(process.ExitCode(), std::nullopt);

  ASSERT_EQ(::kill(process.Id(), SIGKILL), 0);
  EXPECT_TRUE(process.Wait());
  // An end by signal is reported as a shell does it, as 128 plus the signal number: 137 for
  // SIGKILL.
  EXPECT_EQ(process.ExitCode(), 128 + SIGKILL);
  // Once the process has ended, even a wait of no length succeeds.
  EXPECT_TRUE(process.WaitFor(0ms, clock));
}

TEST(Launcher, FindsProgramsOnThePathAndMapsExeNames) {
  // The .exe is dropped and the remaining name, sh, is looked up on PATH.
  platform::Process bare = platform::StartProgram("sh.exe", {"-c", "exit 4"});
  ASSERT_TRUE(bare);
  bare.Wait();
  EXPECT_EQ(bare.ExitCode(), 4);

  const fs::path out = OutFolder();
  platform::Process mapped = platform::StartProgram(Helper().string() + ".exe", {out.string(), "-", "x"});
  ASSERT_TRUE(mapped);
  mapped.Wait();
  EXPECT_EQ(ReadFile(out / "args"), std::string("x\0", 2));
}

TEST(Launcher, NeverRunsAProgramFromTheWorkingFolder) {
  const fs::path folder = CurrentRoot() / "cwd";
  fs::create_directories(folder);
  fs::copy_file(Helper(), folder / "onlyhere");
  // Both the dot and the empty entry between the colons mean the working folder in a PATH, so the
  // search has to pass over both.
  const ScopedEnv path("PATH", ".::/usr/bin:/bin");
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  platform::Process process = platform::StartProgram("onlyhere", {});
  // Read at once, because restoring the working folder could change the last error.
  const DWORD error = GetLastError();
  fs::current_path(previous);
  EXPECT_FALSE(process);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
}

TEST(Launcher, NeverRunsADrivePathOrARelativePathFromTheWorkingFolder) {
  // The working folder holds what each path would name there.
  const fs::path folder = CurrentRoot() / "cwd";
  // On Linux "C:" is an ordinary folder name, so these become real folders below the working
  // folder, and a path taken as relative would find a program there.
  for (const char* place : {"C:/Program Files/Vendor", "c:Program Files/Vendor", "bin"}) {
    fs::create_directories(folder / place);
    fs::copy_file(Helper(), folder / place / "Watchpost");
  }
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  for (const char* program :
       {"C:\\Program Files\\Vendor\\Watchpost.exe", "C:/Program Files/Vendor/Watchpost",
        "c:Program Files\\Vendor\\Watchpost.exe", "bin/Watchpost", "./bin/Watchpost", "bin\\Watchpost.exe"}) {
    // Cleared in each round, so the error of the round before cannot satisfy the check.
    SetLastError(0);
    platform::Process process = platform::StartProgram(program, {OutFolder().string()});
    EXPECT_FALSE(process) << program;
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND) << program;
  }
  fs::current_path(previous);
  EXPECT_FALSE(fs::exists(OutFolder() / "args"));
}

TEST(Launcher, RefusesBadRequests) {
  const fs::path plainFile = CurrentRoot() / "plain.txt";
  std::ofstream(plainFile) << "not a program";
  // Each row has one thing wrong with it and names the last error that this must give. The plain
  // file exists but has no execute permission, which sets it apart from a missing one.
  const struct {
    const char* what;
    fs::path program;
    std::vector<std::string> arguments;
    fs::path workingFolder;
    DWORD error;
  } cases[] = {
      {"missing program", CurrentRoot() / "nothing", {}, {}, ERROR_FILE_NOT_FOUND},
      {"missing bare program", "no-such-program-here", {}, {}, ERROR_FILE_NOT_FOUND},
      {"not executable", plainFile, {}, {}, ERROR_ACCESS_DENIED},
      {"missing working folder", "/bin/sh", {}, CurrentRoot() / "gone", ERROR_DIRECTORY},
      {"NUL in an argument", "/bin/sh", {std::string("a\0b", 3)}, {}, ERROR_INVALID_PARAMETER},
      {"no program", "", {}, {}, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    platform::Process process = platform::StartProgram(c.program, c.arguments, {c.workingFolder, std::nullopt});
    EXPECT_FALSE(process) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    // A Process from a failed start can still be asked; it answers false and does not block.
    EXPECT_FALSE(process.IsRunning());
    EXPECT_FALSE(process.Wait());
  }
}

TEST(Launcher, OpensWithXdgOpenOrFailsClearly) {
  const fs::path bin = CurrentRoot() / "bin";
  fs::create_directories(bin);
  {
    // The folder is still empty, so no xdg-open can be found on this PATH.
    const ScopedEnv path("PATH", bin.string());
    EXPECT_FALSE(platform::OpenWithDefaultProgram("https://192.0.2.1/"));
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
  }
  const fs::path record = CurrentRoot() / "opened";
  // Stands in for xdg-open and records its first argument and its working folder, parted by a bar.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$(pwd)\" > '" << record.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // The test's folder comes first, so its script is found before an installed xdg-open.
  const ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  platform::Process opener = platform::OpenWithDefaultProgram("/docs/a b.pdf", CurrentRoot());
  ASSERT_TRUE(opener);
  opener.Wait();
  EXPECT_EQ(ReadFile(record), "/docs/a b.pdf|" + CurrentRoot().string());
}

// Program names match without case, as on Windows.
TEST(Launcher, FindsProgramsInPathWithoutRegardToCase) {
  const fs::path bin = CurrentRoot() / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "qelhelper") << "#!/bin/sh\nexit 7\n";
  fs::permissions(bin / "qelhelper", fs::perms::owner_all);
  const ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  // The last name needs both rules: the .exe is dropped and the case is ignored.
  for (const char* name : {"qelhelper", "QELHELPER", "QelHelper.exe"}) {
    platform::Process process = platform::StartProgram(name, {});
    ASSERT_TRUE(process) << name;
    process.Wait();
    EXPECT_EQ(process.ExitCode(), 7) << name;
  }
  // One letter more must not match: the whole name counts, not its beginning.
  EXPECT_FALSE(platform::StartProgram("QELHELPERS", {}));
}

TEST(Launcher, TerminatesAProcessOnlyWhenItRunsTheProgramNamed) {
  const fs::path sleep = fs::exists("/usr/bin/sleep") ? fs::path("/usr/bin/sleep") : fs::path("/bin/sleep");
  platform::Process sleeper = platform::StartProgram(sleep, {"600"});
  ASSERT_TRUE(sleeper);

  // Another program, a folder, a missing file: the process is left alone.
  for (const fs::path& other : {Helper(), BinaryFolder(), CurrentRoot() / "missing"}) {
    SetLastError(0);
    EXPECT_FALSE(platform::TerminateProgramProcess(sleeper.Id(), other)) << other;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << other;
  }
  EXPECT_TRUE(sleeper.IsRunning());
  // To kill, 0 means the caller's own process group and -1 every process it may signal, so neither
  // may be passed on.
  for (const int id : {0, -1}) {
    SetLastError(0);
    EXPECT_FALSE(platform::TerminateProgramProcess(id, sleep)) << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << id;
  }

  // Named through a link, as a program copied into a folder by link is: the file it runs counts.
  const fs::path link = CurrentRoot() / "sleep.exe";
  // Only "sleep" exists, while the call below names "sleep.exe". The extension has to be dropped
  // and the link followed before the programs can match.
  fs::create_symlink(sleep, CurrentRoot() / "sleep");
  EXPECT_TRUE(platform::TerminateProgramProcess(sleeper.Id(), link));
  ASSERT_TRUE(sleeper.Wait());
  // SIGTERM ended the process, which gives 143, and not the SIGKILL used in other tests.
  EXPECT_EQ(sleeper.ExitCode(), 128 + SIGTERM);
}

TEST(ScriptedRunner, SeesAndAnswersEveryStart) {
  // The 7 is the exit code given to each start until SetAnswer replaces it. The runner is declared
  // outside the scope, so its requests can still be read afterwards.
  platform::ScriptedRunner runner(7);
  {
    platform::ScopedRunner scope(runner);
    EXPECT_EQ(&platform::CurrentRunner(), &runner);
    platform::Process process = platform::StartProgram("msiexec.exe", {"/i", "a b.msi"}, {"/media", "pass"});
    ASSERT_TRUE(process);
    EXPECT_TRUE(process.Wait());
    EXPECT_EQ(process.ExitCode(), 7);
    EXPECT_FALSE(process.IsRunning());
    platform::OpenWithDefaultProgram("https://192.0.2.1/", "/docs");

    // A number from the answer becomes the exit code; nullopt makes the start fail as if the
    // program were not found.
    runner.SetAnswer([](const platform::LaunchRequest& request) {
      return request.program == "Watchpost" ? std::optional<int>(11) : std::nullopt;
    });
    EXPECT_EQ(platform::StartProgram("Watchpost", {}).ExitCode(), 11);
    EXPECT_FALSE(platform::StartProgram("other", {}));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(&platform::CurrentRunner(), &platform::RealRunner());

  const auto requests = runner.Requests();
  // The four are msiexec.exe, the opened address, Watchpost and "other": a refused start is
  // recorded too.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].kind, platform::LaunchRequest::Kind::Start);
  EXPECT_EQ(requests[0].program, "msiexec.exe");
  EXPECT_EQ(requests[0].arguments, (std::vector<std::string>{"/i", "a b.msi"}));
  EXPECT_EQ(requests[0].workingFolder, "/media");
  EXPECT_EQ(requests[0].standardInput, "pass");
  EXPECT_EQ(requests[1].kind, platform::LaunchRequest::Kind::Open);
  EXPECT_EQ(requests[1].target, "https://192.0.2.1/");
  EXPECT_EQ(requests[1].workingFolder, "/docs");
}

TEST(ScopedRunner, NestedScopesRestoreInOrder) {
  platform::ScriptedRunner outer, inner;
  {
    platform::ScopedRunner outerScope(outer);
    {
      platform::ScopedRunner innerScope(inner);
      // "x" goes to the inner runner alone. When that scope ends the outer runner is current again
      // and gets "y", hence one request each.
      platform::StartProgram("x", {});
    }
    platform::StartProgram("y", {});
  }
  EXPECT_EQ(inner.Requests().size(), 1u);
  EXPECT_EQ(outer.Requests().size(), 1u);
  EXPECT_EQ(&platform::CurrentRunner(), &platform::RealRunner());
}

}  // namespace
