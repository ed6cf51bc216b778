// A refused platform root, or a link below it, as the Windows-named calls meet it: each answers its
// documented failure with ERROR_ACCESS_DENIED and the reason in the platform's log, never an
// exception through its caller, and nothing is written through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/data_protection.h"
#include "platform/error.h"
#include "platform/inf_store.h"
#include "platform/named_pipe.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/program_store.h"
#include "platform/registry.h"
#include "platform/share_table.h"
#include "platform/single_instance.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

namespace {

bool Denied() { return GetLastError() == ERROR_ACCESS_DENIED; }

// One Windows-named call (or platform helper): true when it answered its failure value with
// ERROR_ACCESS_DENIED. `place` is the folder below the root it uses ("" for the root alone).
struct Call {
  const char* name;
  const char* place;
  std::function<bool()> failsDenied;
};

const std::vector<Call>& Calls() {
  static const std::vector<Call> calls = {
      {"RegCreateKeyExW", "registry",
       [] {
         HKEY key = nullptr;
         return RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                nullptr) == ERROR_ACCESS_DENIED;
       }},
      {"RegOpenKeyExW", "registry",
       [] {
         HKEY key = nullptr;
         return RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key) == ERROR_ACCESS_DENIED;
       }},
      {"WritePrivateProfileStringW", "Windows",
       [] { return !WritePrivateProfileStringW(u"S", u"k", u"v", u"test.ini") && Denied(); }},
      {"GetPrivateProfileStringW", "Windows",
       [] {
         WCHAR out[8] = {};
         return GetPrivateProfileStringW(u"S", u"k", u"dflt", out, 8, u"test.ini") == 4 &&
                std::u16string(out) == u"dflt" && Denied();
       }},
      {"OpenPrinterW", "registry",
       [] {
         HANDLE printer = nullptr;
         return !OpenPrinterW(const_cast<LPWSTR>(u"Queue"), &printer, nullptr) && Denied();
       }},
      {"EnumPrintersW", "registry",
       [] {
         DWORD needed = 0, returned = 0;
         return !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned) && Denied();
       }},
      {"GetPrinterDriverDirectoryW", "spooler",
       [] {
         BYTE buffer[1024];
         DWORD needed = 0;
         return !GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buffer, sizeof buffer, &needed) && Denied();
       }},
      {"NamedPipe::Create", "run",
       [] {
         return !platform::NamedPipe::Create(u"\\\\.\\pipe\\refused", platform::PipeType::Byte, 1,
                                             platform::PeerIsThisUser) &&
                Denied();
       }},
      {"NamedPipe::Open", "run",
       [] {
         return !platform::NamedPipe::Open(u"\\\\.\\pipe\\refused", platform::PipeType::Byte,
                                           platform::PeerIsThisUser) &&
                Denied();
       }},
      {"NamedLock", "run",
       [] {
         platform::NamedLock lock("Refused");
         return !lock.TryAcquire() && Denied();
       }},
      {"InstanceChannel::Listen", "run",
       [] { return !platform::InstanceChannel::Listen("Refused", [](std::string_view) { return ""; }) && Denied(); }},
      {"SendToInstance", "run", [] { return !platform::SendToInstance("Refused", "hello") && Denied(); }},
      {"CryptProtectData", "protect",
       [] {
         BYTE secret[] = {1, 2, 3};
         DATA_BLOB in{sizeof secret, secret}, out{};
         return !CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out) && Denied();
       }},
      {"StoreOemInf", "Windows/Inf",
       [] {
         const fs::path source = platform_testing::CurrentRoot() / "source.inf";
         std::ofstream(source) << "[Version]\n";
         fs::path stored;
         return platform::StoreOemInf(source, 0, stored) == ERROR_ACCESS_DENIED && stored.empty();
       }},
      {"ReadShareTable", "usershares", [] { return platform::ReadShareTable().empty() && Denied(); }},
      // The program store has no Windows answer: a refused root holds no twin, so the file beside
      // the program is read.
      {"ProgramStoreForRead", "home/AppData/Local/VirtualStore",
       [] { return platform::ProgramStoreForRead("/opt/program/settings.ini") == "/opt/program/settings.ini"; }},
  };
  return calls;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `call` in a child process under the root `root` with its standard error in `log`: 0 when
// it answered as expected (a refusal when `refused`, anything without an abort otherwise), 1 when
// not, the signal's number + 128 when it died.
int RunInChild(const Call& call, const fs::path& root, bool refused, const fs::path& log) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(3);
    ::setenv(platform::kRootVariable, root.c_str(), 1);
    SetLastError(ERROR_SUCCESS);
    const bool denied = call.failsDenied();
    ::_exit(!refused || denied ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RefusedRoot, EveryCallAnswersItsFailureWithTheReasonInThePlatformsLog) {
  const fs::path base = platform_testing::CurrentRoot();
  const fs::path elsewhere = base / "elsewhere";
  fs::create_directory(elsewhere);
  struct Root {
    const char* name;
    fs::path root;
    const char* linkedPlace;  // the one place refused; nullptr: the root itself
  };
  std::vector<Root> roots;
  for (const unsigned mode : {0777u, 0775u}) {
    const fs::path open = base / ("mode" + std::to_string(mode));
    fs::create_directory(open);
    ASSERT_EQ(::chmod(open.c_str(), mode), 0);
    roots.push_back({mode == 0777 ? "mode 0777" : "mode 0775", open, nullptr});
  }
  fs::create_directory_symlink(elsewhere, base / "linked");
  roots.push_back({"a link at the root", base / "linked", nullptr});
  for (const char* place : {"run", "Windows"}) {
    const fs::path root = base / (std::string("link-at-") + place);
    fs::create_directory(root);
    ASSERT_EQ(::chmod(root.c_str(), 0700), 0);
    fs::create_directory_symlink(elsewhere, root / place);
    roots.push_back({place, root, place});
  }

  int n = 0;
  for (const Root& root : roots) {
    for (const Call& call : Calls()) {
      const std::string_view place = call.place;
      const bool refused =
          !root.linkedPlace || place == root.linkedPlace || place.starts_with(std::string(root.linkedPlace) + "/");
      const fs::path log = base / ("log-" + std::to_string(++n));
      EXPECT_EQ(RunInChild(call, root.root, refused, log), 0) << call.name << " under " << root.name;
      // The reason names the refused path.
      const std::string logged = FileText(log);
      if (refused)
        EXPECT_NE(logged.find("platform: "), std::string::npos)
            << call.name << " under " << root.name << ": " << logged;
      if (refused) EXPECT_NE(logged.find(root.root.string()), std::string::npos) << call.name << " under " << root.name;
    }
  }
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(RefusedRoot, RootRefusalSaysWhy) {
  const fs::path base = platform_testing::CurrentRoot();
  EXPECT_EQ(platform::RootRefusal(), std::nullopt);
  const fs::path open = base / "open";
  fs::create_directory(open);
  ASSERT_EQ(::chmod(open.c_str(), 0775), 0);
  ::setenv(platform::kRootVariable, open.c_str(), 1);
  const std::optional<std::string> why = platform::RootRefusal();
  ::setenv(platform::kRootVariable, base.c_str(), 1);
  ASSERT_TRUE(why.has_value());
  EXPECT_NE(why->find("others may write in it"), std::string::npos) << *why;
  EXPECT_NE(why->find(open.string()), std::string::npos) << *why;
}

// What a program started under the root `root` writes to standard error, and its exit status.
std::pair<std::string, int> RunProgram(const std::string& program, const std::string& arguments, const fs::path& root) {
  const std::string command = "SUITE_PLATFORM_ROOT='" + root.string() + "' '" +
                              (platform_testing::BinaryFolder() / program).string() + "' " + arguments +
                              " 2>&1 >/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string output;
  char chunk[512];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
  const int status = ::pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

TEST(RefusedRoot, ProgramsSayWhyInOneLineAndEndWithTheirFailureCode) {
  const fs::path open = platform_testing::CurrentRoot() / "open";
  fs::create_directory(open);
  ASSERT_EQ(::chmod(open.c_str(), 0775), 0);
  const struct {
    const char* program;
    const char* arguments;
    int status;
  } cases[] = {
      {"pnputil", "-d oem0.inf", ERROR_ACCESS_DENIED},
      {"rundll32", "printui.dll,PrintUIEntry /dl /n Queue", ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    const auto [said, status] = RunProgram(c.program, c.arguments, open);
    EXPECT_EQ(status, c.status) << c.program << ": " << said;
    EXPECT_EQ(said.rfind(std::string(c.program) + ": ", 0), 0u) << said;
    EXPECT_NE(said.find("others may write in it"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// Root working in a user's tree: every place below it where the platform makes or opens a folder,
// with a link planted there by the tree's owner, is refused, and nothing reaches the link's target.
TEST(RefusedRoot, ALinkAtAnyPlaceBelowTheRootIsRefusedAndNothingWrittenThroughIt) {
  const bool asRoot = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  const fs::path base = platform_testing::CurrentRoot();
  if (asRoot) ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
  const fs::path target = base / "target";  // a folder of the process's own user, outside the tree
  fs::create_directory(target);
  ASSERT_EQ(::chmod(target.c_str(), 0777), 0);
  const std::string userLock = "registry/S-1-5-21-0-0-0-" + std::to_string(::geteuid()) + ".lock";
  const struct {
    const char* place;  // where the link stands
    const char* call;   // the call that uses it
  } cases[] = {
      {userLock.c_str(), "RegCreateKeyExW"},     {"registry", "RegCreateKeyExW"},
      {"Windows", "WritePrivateProfileStringW"}, {"Windows/Inf", "StoreOemInf"},
      {"spooler", "GetPrinterDriverDirectoryW"}, {"spooler/drivers", "GetPrinterDriverDirectoryW"},
      {"protect", "CryptProtectData"},           {"run", "NamedLock"},
      {"usershares", "ReadShareTable"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path tree = base / ("tree-" + std::to_string(++n));
    fs::create_directory(tree);
    ASSERT_EQ(::chmod(tree.c_str(), 0700), 0);
    // The tree's owner makes the folders on the way and plants the link.
    const fs::path link = tree / c.place;
    const auto plant = [&] {
      std::error_code error;
      fs::create_directories(link.parent_path(), error);
      fs::create_directory_symlink(target, link, error);
      return !error;
    };
    if (asRoot) {
      ASSERT_EQ(::chown(tree.c_str(), kNobody, kNobody), 0);
      const pid_t child = ::fork();
      if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        ::_exit(plant() ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.place;
    } else {
      ASSERT_TRUE(plant()) << c.place;
    }
    ASSERT_TRUE(fs::is_symlink(link)) << c.place;
    const Call* call = nullptr;
    for (const Call& each : Calls())
      if (std::string_view(each.name) == c.call) call = &each;
    ASSERT_NE(call, nullptr) << c.call;
    EXPECT_EQ(RunInChild(*call, tree, true, base / ("log-" + std::to_string(n))), 0) << c.place;
    EXPECT_TRUE(fs::is_empty(target)) << c.place;
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u) << c.place;
  }
}

}  // namespace
