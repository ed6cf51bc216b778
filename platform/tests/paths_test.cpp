/*
 * Checks where the platform root lies, which roots are accepted, and which folders are made below
 * it with which modes. Most tests build a folder tree in the current test root, point the root
 * variable at part of it and see whether Root or KnownFolder accepts it. Modes are set with chmod,
 * since the process umask would alter those given at creation. The last tests cover the CSIDL
 * numbers and the Windows naming of temporary files.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "platform/error.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/scoped_env.h"

namespace fs = std::filesystem;

using platform_testing::ScopedEnv;

namespace {

// Uses lstat, so a link is reported itself and not its target. A path that cannot be read gives
// 0xFFFF, which no real mode equals, as 07777 is the largest.
unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
}

// What Root() says about the root `root`: "" when it takes it, else its error message.
std::string RootRefusal(const fs::path& root) {
  const ScopedEnv variable(platform::kRootVariable, root.string());
  try {
    platform::Root();
    return "";
  } catch (const fs::filesystem_error& error) {
    return error.what();
  }
}

TEST(PlatformRoot, DefaultIsInTheUsersOwnHomeNeverASharedFolder) {
  // The expected home when HOME is unset comes from the user database, for the effective user.
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  const fs::path fromDatabase = fs::path(user->pw_dir) / ".local/share/suite-platform";
  // An absent optional means the variable is unset, which differs from set but empty. A relative
  // or empty XDG_DATA_HOME is passed over in favour of HOME, and an absolute one wins over it.
  const struct {
    std::optional<std::string> xdg, home;
    fs::path expected;
  } cases[] = {
      {std::nullopt, std::nullopt, fromDatabase},
      {"relative/data", std::nullopt, fromDatabase},
      {"", "/home/someone", "/home/someone/.local/share/suite-platform"},
      {"relative/data", "/home/someone", "/home/someone/.local/share/suite-platform"},
      {"/data/xdg", "/home/someone", "/data/xdg/suite-platform"},
  };
  for (const auto& c : cases) {
    const ScopedEnv xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(platform::DefaultRoot(), c.expected) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
}

TEST(PlatformRoot, RefusesARootOthersCouldChangeAndTightensItsOwn) {
  const fs::path base = platform_testing::CurrentRoot();
  const fs::path good = base / "good", file = base / "file", link = base / "link";
  fs::create_directory(good);
  std::ofstream(file) << "x";
  fs::create_directory_symlink(good, link);
  // Group write, write by others, and both: each alone is enough for a refusal.
  for (const unsigned mode : {0770u, 0707u, 0777u}) {
    // The number in the name is decimal, so mode 0770 gives open504.
    const fs::path open = base / ("open" + std::to_string(mode));
    fs::create_directory(open);
    ASSERT_EQ(::chmod(open.c_str(), mode), 0);
    const std::string refusal = RootRefusal(open);
    EXPECT_NE(refusal.find(open.string()), std::string::npos) << mode << ": " << refusal;
    // A refused folder keeps its mode; it is not quietly tightened and then used.
    EXPECT_EQ(ModeOf(open), mode);
  }
  // The link is refused although it points at a folder that is accepted under its own name below.
  for (const fs::path& bad : {file, link}) EXPECT_NE(RootRefusal(bad).find(bad.string()), std::string::npos) << bad;

  // Others may read but not write here, so the root is accepted and then narrowed to 0700.
  ASSERT_EQ(::chmod(good.c_str(), 0755), 0);
  EXPECT_EQ(RootRefusal(good), "");
  EXPECT_EQ(ModeOf(good), 0700u);

  // A parent folder where others may rename the root away, unless its sticky bit stops them.
  for (const unsigned mode : {0777u, 0775u, 0757u, 01777u, 01775u, 0755u}) {
    const fs::path parent = base / ("parent" + std::to_string(mode)), root = parent / "root";
    fs::create_directories(root);
    ASSERT_EQ(::chmod(parent.c_str(), mode), 0);
    const std::string refusal = RootRefusal(root);
    // 01000 is the sticky bit and 022 are the write bits of group and others. So 01775 passes by
    // its sticky bit, 0755 passes as 0755 & 022 is 0, and 0775 is refused as 020 remains.
    if (mode & 01000 || !(mode & 022))
      EXPECT_EQ(refusal, "") << std::oct << mode;
    else
      EXPECT_NE(refusal.find("parent folder"), std::string::npos) << std::oct << mode << ": " << refusal;
  }
}

TEST(PlatformRoot, RefusesARootOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  constexpr uid_t kNobody = 65534;
  const fs::path mine = platform_testing::CurrentRoot() / "mine", theirs = platform_testing::CurrentRoot() / "theirs";
  fs::create_directory(mine);
  fs::create_directory(theirs);
  // With mode 0755 the owner is the one thing left to object to.
  ASSERT_EQ(::chmod(mine.c_str(), 0755), 0);
  ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
  // The child must be able to walk through this folder, or its results would come from missing
  // access and not from the ownership rule.
  ASSERT_EQ(::chmod(platform_testing::CurrentRoot().c_str(), 0755), 0);
  // Root works in a user's tree; that user does not work in root's.
  EXPECT_EQ(RootRefusal(theirs), "");
  // A process that gives up root cannot get it back, so the other user is played by a child.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it. Exit code 2
    // tells a failed switch from a wrong answer, which is 1.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    ::_exit(RootRefusal(mine).find(mine.string()) != std::string::npos && RootRefusal(theirs).empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(PlatformRoot, MakesItsFoldersWithTheirOwnModesNotTheUmask) {
  // With an umask of 0 nothing is masked out, so the 0700 found below must come from the code that
  // makes the folders. The umask belongs to the whole process and is put back before the checks.
  const mode_t saved = ::umask(0);
  const fs::path base = platform_testing::CurrentRoot() / "made";
  const fs::path root = base / "by" / "root";
  {
    const ScopedEnv variable(platform::kRootVariable, root.string());
    platform::KnownFolder(platform::Folder::Documents);
    platform::KnownFolder(platform::Folder::Startup);
    platform::KnownFolder(platform::Folder::Temp);
  }
  ::umask(saved);
  // The list starts above the root: missing parents of the root are made private as well.
  for (const fs::path& folder :
       {base, base / "by", root, root / "home", root / "home/Documents", root / "home/StartMenu",
        root / "home/StartMenu/Programs", root / "home/StartMenu/Programs/Startup", root / "Temp"})
    EXPECT_EQ(ModeOf(folder), 0700u) << folder;
}

TEST(PlatformRoot, NeverFollowsALinkBelowTheRoot) {
  const fs::path elsewhere = platform_testing::CurrentRoot() / "elsewhere";
  const fs::path root = platform_testing::CurrentRoot() / "root";
  fs::create_directories(root);
  fs::create_directory(elsewhere);
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0755), 0);
  // The two links stand where the first step below the root would go, one for Run and one for
  // Documents.
  fs::create_directory_symlink(elsewhere, root / "run");
  fs::create_directory_symlink(elsewhere, root / "home");
  const ScopedEnv variable(platform::kRootVariable, root.string());
  EXPECT_THROW(platform::KnownFolder(platform::Folder::Run), fs::filesystem_error);
  EXPECT_THROW(platform::KnownFolder(platform::Folder::Documents), fs::filesystem_error);
  // The link's target must be untouched: still 0755, and with no folder made inside it.
  EXPECT_EQ(ModeOf(elsewhere), 0755u);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(PlatformRoot, FollowsTheEnvironmentVariable) {
  EXPECT_EQ(platform::Root(), platform_testing::CurrentRoot());
  const fs::path docs = platform::KnownFolder(platform::Folder::Documents);
  EXPECT_TRUE(fs::is_directory(docs));
  // rfind with position 0 tests for a prefix: the result is 0 only if the path starts with the
  // root.
  EXPECT_EQ(docs.string().rfind(platform_testing::CurrentRoot().string(), 0), 0u);
}

TEST(PlatformRoot, EveryFolderIsDistinctAndUnderTheRoot) {
  using F = platform::Folder;
  std::set<fs::path> seen;
  for (F f : {F::Documents, F::Desktop, F::LocalAppData, F::RoamingAppData, F::CommonAppData, F::Programs, F::Startup,
              F::System, F::Temp, F::Run, F::ProgramFiles, F::CommonPrograms, F::CommonStartup, F::CommonDesktop}) {
    const fs::path p = platform::KnownFolder(f);
    EXPECT_TRUE(fs::is_directory(p)) << p;
    // insert reports false for a path seen before, which catches two folders sharing one place.
    EXPECT_TRUE(seen.insert(p).second) << p;
  }
}

TEST(PlatformRoot, RunFolderIsPrivate) {
  struct stat st {};
  ASSERT_EQ(::stat(platform::KnownFolder(platform::Folder::Run).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PlatformRoot, CsidlNumbers) {
  platform::Folder f{};
  // The entry with 0x8000 added must give the same folder as plain 0x05: the flag bit is not part
  // of the number.
  const std::pair<int, platform::Folder> cases[] = {
      {0x05, platform::Folder::Documents},      {0x1C, platform::Folder::LocalAppData},
      {0x1A, platform::Folder::RoamingAppData}, {0x23, platform::Folder::CommonAppData},
      {0x10, platform::Folder::Desktop},        {0x02, platform::Folder::Programs},
      {0x07, platform::Folder::Startup},        {0x8000 | 0x05, platform::Folder::Documents},
      {0x26, platform::Folder::ProgramFiles},   {0x17, platform::Folder::CommonPrograms},
      {0x18, platform::Folder::CommonStartup},  {0x19, platform::Folder::CommonDesktop}};
  for (auto [csidl, expected] : cases) {
    ASSERT_TRUE(platform::FolderFromCsidl(csidl, f)) << csidl;
    EXPECT_EQ(f, expected) << csidl;
  }
  EXPECT_FALSE(platform::FolderFromCsidl(0x7F, f));
  // The programs folder and the folders of all users sit in the root's ProgramFiles and ProgramData.
  const fs::path root = platform_testing::CurrentRoot();
  EXPECT_EQ(platform::KnownFolder(platform::Folder::ProgramFiles), root / "ProgramFiles");
  EXPECT_EQ(platform::KnownFolder(platform::Folder::CommonPrograms), root / "ProgramData/StartMenu/Programs");
  EXPECT_EQ(platform::KnownFolder(platform::Folder::CommonStartup), root / "ProgramData/StartMenu/Programs/Startup");
  EXPECT_EQ(platform::KnownFolder(platform::Folder::CommonDesktop), root / "ProgramData/Desktop");
}

TEST(TempFileName, CreatesUniqueEmptyFilesWithTheWindowsNaming) {
  const fs::path dir = platform::KnownFolder(platform::Folder::Temp);
  fs::path first, second;
  // The number 0 asks for a free one and creates the file. The prefix is cut to three characters,
  // so Qelx and Qel compete for the same names and must get different numbers.
  const UINT a = GetTempFileName(dir, "Qelx", 0, first);
  const UINT b = GetTempFileName(dir, "Qel", 0, second);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(first, second);
  EXPECT_TRUE(fs::exists(first));
  EXPECT_EQ(fs::file_size(first), 0u);
  EXPECT_TRUE(std::regex_match(first.filename().string(), std::regex("Qel[0-9A-F]{1,4}\\.TMP"))) << first;
}

TEST(TempFileName, GivenNumberOnlyBuildsTheName) {
  fs::path name;
  // Just the low 16 bits count, so 0x1ABCD becomes 0xABCD. The folder need not exist, as nothing
  // is created for a given number.
  EXPECT_EQ(GetTempFileName("/nowhere", "Bit", 0x1ABCD, name), 0xABCDu);
  EXPECT_EQ(name, fs::path("/nowhere/BitABCD.TMP"));
  EXPECT_FALSE(fs::exists(name));
}

TEST(TempFileName, MissingFolderFails) {
  fs::path name;
  // Here the number is 0, so a file would have to be created and the missing folder matters,
  // unlike in the test above.
  EXPECT_EQ(GetTempFileName(platform::Root() / "missing", "Q", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

}  // namespace
