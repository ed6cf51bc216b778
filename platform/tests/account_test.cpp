/*
 * Checks which account a process is taken to run as, by starting a helper that writes down what it
 * and its child see, and by asking the account functions directly. User SIDs are expected as a
 * fixed prefix followed by the effective user id, so uid 1000 gives S-1-5-21-0-0-0-1000, while the
 * system account is S-1-5-18. The later tests cover the Windows-style name and SID lookups, mainly
 * their rules for buffer sizes.
 */
#include "platform/account.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/launcher.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;
using platform_testing::BinaryFolder;
using platform_testing::CurrentRoot;

namespace {

std::string Login() {
  // A uid without a passwd entry is possible, for example in a container; the number itself then
  // serves as the name.
  const passwd* entry = ::getpwuid(::geteuid());
  return entry ? entry->pw_name : std::to_string(::geteuid());
}
std::string MySid() { return "S-1-5-21-0-0-0-" + std::to_string(::geteuid()); }

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The exact text a report must hold; marked=0 is expected of system and user runs alike.
std::string Report(const std::string& user, const std::string& sid, const std::string& parent) {
  return "user=" + user + "\nsid=" + sid + "\nmarked=0\nparent=" + parent + "\n";
}

// Runs the helper, which reports its account and its child's.
void RunHelper(bool systemAccount, const fs::path& report) {
  platform::StartOptions options;
  options.systemAccount = systemAccount;
  platform::Process process =
      platform::StartProgram(BinaryFolder() / "platform_account_helper", {report.string(), "child"}, options);
  // A failed ASSERT returns from this function only, so the calling test still goes on to compare
  // the report.
  ASSERT_TRUE(process.Wait());
  ASSERT_EQ(process.ExitCode(), 0);
}

TEST(AccountTest, AProgramStartedAsTheSystemAccountIsSystemAndItsChildrenAreTheUser) {
  const fs::path report = CurrentRoot() / "system.txt";
  RunHelper(true, report);
  // The mark is gone from its environment, so the program it starts is the user again; each sees
  // the other's account.
  EXPECT_EQ(Read(report), Report("SYSTEM", "S-1-5-18", MySid()));
  // The child's report is expected at its parent's path with .child appended.
  EXPECT_EQ(Read(report.string() + ".child"), Report(Login(), MySid(), "S-1-5-18"));
}

TEST(AccountTest, AProgramStartedPlainlyIsTheUser) {
  const fs::path report = CurrentRoot() / "user.txt";
  RunHelper(false, report);
  EXPECT_EQ(Read(report), Report(Login(), MySid(), MySid()));
  EXPECT_EQ(platform::CurrentAccountSid(), MySid());
  EXPECT_EQ(platform::AccountSidOfProcess(::getpid()), MySid());
  EXPECT_EQ(platform::AccountSidOfProcess(0), std::nullopt);
  // A peer whose process has ended is judged by the user it connected as.
  const pid_t ended = ::fork();
  // _exit skips the exit handlers and stream flushing that the fork inherited from the test
  // program.
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  // The child must be reaped before the lookups: until then it stays a zombie and its pid remains
  // in use.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  EXPECT_EQ(platform::AccountSidOfProcess(ended), std::nullopt);
  // The uid passed in decides only when the pid leads to no process; the next line passes the same
  // 4242 with a live pid and gets that process's own account.
  EXPECT_EQ(platform::AccountSidOfPeer(ended, 4242), "S-1-5-21-0-0-0-4242");
  EXPECT_EQ(platform::AccountSidOfPeer(::getpid(), 4242), MySid());
  EXPECT_EQ(platform::AccountNameOfSid(MySid()), platform::Utf8ToWide(Login()));
  EXPECT_EQ(platform::AccountNameOfSid("S-1-5-18"), u"SYSTEM");
  // A SID of neither known kind and a user SID with its last number missing both give no name.
  EXPECT_EQ(platform::AccountNameOfSid("S-1-5-32-544"), std::nullopt);
  EXPECT_EQ(platform::AccountNameOfSid("S-1-5-21-0-0-0-"), std::nullopt);
}

TEST(AccountTest, UserNameBufferSizes) {
  const std::u16string login = platform::Utf8ToWide(Login());
  DWORD size = DWORD(login.size());  // no room for the terminator
  WCHAR name[257];
  // For a login of 4 characters this call offers 4, fails and sets size to 5, terminator included.
  // The second call succeeds with exactly that value and reports 5 again.
  EXPECT_FALSE(GetUserNameW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, login.size() + 1);
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(std::u16string(name), login);
  EXPECT_EQ(size, login.size() + 1);
}

// Builds a binary SID: revision, number of sub-authorities, a six-byte big-endian authority of 5,
// then each sub-authority as four little-endian bytes. Sid(1, {18}) is 1, 1, then 0 0 0 0 0 5,
// then 18 0 0 0, twelve bytes in all.
std::vector<BYTE> Sid(BYTE revision, std::initializer_list<DWORD> subAuthorities) {
  std::vector<BYTE> bytes{revision, BYTE(subAuthorities.size()), 0, 0, 0, 0, 0, 5};
  for (DWORD value : subAuthorities)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(BYTE(value >> shift));
  return bytes;
}

TEST(AccountTest, LookingUpSids) {
  BYTE system[SECURITY_MAX_SID_SIZE];
  // Four bytes cannot hold the 12-byte system SID.
  DWORD length = 4;
  EXPECT_FALSE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &length));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  length = sizeof system;
  ASSERT_TRUE(CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &length));
  EXPECT_EQ(std::vector<BYTE>(system, system + length), Sid(1, {18}));

  WCHAR computer[256];
  DWORD computerSize = 256;
  ASSERT_TRUE(GetComputerNameW(computer, &computerSize));
  const std::string host = platform::WideToUtf8(computer);

  const DWORD uid = ::geteuid();
  // The refused rows are a SID outside the known kinds, a user SID whose middle numbers are not
  // all zero, and a revision other than 1.
  const struct {
    std::vector<BYTE> sid;
    DWORD error;
    std::string name, domain;
    SID_NAME_USE use;
  } cases[] = {
      {Sid(1, {18}), ERROR_SUCCESS, "SYSTEM", "NT AUTHORITY", SidTypeWellKnownGroup},
      {Sid(1, {21, 0, 0, 0, uid}), ERROR_SUCCESS, Login(), host, SidTypeUser},
      {Sid(1, {32, 544}), ERROR_NONE_MAPPED, "", "", {}},
      {Sid(1, {21, 1, 0, 0, uid}), ERROR_NONE_MAPPED, "", "", {}},
      {Sid(2, {18}), ERROR_INVALID_SID, "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.error));
    WCHAR name[64], domain[256];
    // One character is too small for the name in each successful row, so the first lookup must
    // fail; the second call then passes in the sizes the first one reported.
    DWORD nameSize = 1, domainSize = 256;
    SID_NAME_USE use{};
    PSID sid = const_cast<BYTE*>(c.sid.data());
    if (c.error != ERROR_SUCCESS) {
      nameSize = 64;
      EXPECT_FALSE(LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use));
      EXPECT_EQ(GetLastError(), c.error);
      continue;
    }
    // Too small a name buffer gives both sizes needed.
    EXPECT_FALSE(LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A failed call counts the terminator and a successful one does not: SYSTEM gives 7 here and 6
    // below.
    EXPECT_EQ(nameSize, c.name.size() + 1);
    EXPECT_EQ(domainSize, c.domain.size() + 1);
    ASSERT_TRUE(LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use));
    EXPECT_EQ(platform::WideToUtf8(name), c.name);
    EXPECT_EQ(platform::WideToUtf8(domain), c.domain);
    EXPECT_EQ(nameSize, c.name.size());
    EXPECT_EQ(use, c.use);
  }
  // Another machine's accounts are not known here.
  WCHAR name[64], domain[64];
  DWORD nameSize = 64, domainSize = 64;
  SID_NAME_USE use{};
  // system still holds the valid SID made at the top, so the machine name alone causes this
  // refusal.
  EXPECT_FALSE(LookupAccountSidW(u"other", system, name, &nameSize, domain, &domainSize, &use));
  EXPECT_EQ(GetLastError(), ERROR_NONE_MAPPED);
}

}  // namespace
