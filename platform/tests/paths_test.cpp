#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>

#include "platform/error.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

TEST(PlatformRoot, FollowsTheEnvironmentVariable) {
  EXPECT_EQ(platform::Root(), platform_testing::CurrentRoot());
  const fs::path docs = platform::KnownFolder(platform::Folder::Documents);
  EXPECT_TRUE(fs::is_directory(docs));
  EXPECT_EQ(docs.string().rfind(platform_testing::CurrentRoot().string(), 0), 0u);
}

TEST(PlatformRoot, EveryFolderIsDistinctAndUnderTheRoot) {
  using F = platform::Folder;
  std::set<fs::path> seen;
  for (F f : {F::Documents, F::Desktop, F::LocalAppData, F::RoamingAppData, F::CommonAppData, F::Programs, F::Startup,
              F::System, F::Temp, F::Run}) {
    const fs::path p = platform::KnownFolder(f);
    EXPECT_TRUE(fs::is_directory(p)) << p;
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
  const std::pair<int, platform::Folder> cases[] = {
      {0x05, platform::Folder::Documents},      {0x1C, platform::Folder::LocalAppData},
      {0x1A, platform::Folder::RoamingAppData}, {0x23, platform::Folder::CommonAppData},
      {0x10, platform::Folder::Desktop},        {0x02, platform::Folder::Programs},
      {0x07, platform::Folder::Startup},        {0x8000 | 0x05, platform::Folder::Documents}};
  for (auto [csidl, expected] : cases) {
    ASSERT_TRUE(platform::FolderFromCsidl(csidl, f)) << csidl;
    EXPECT_EQ(f, expected) << csidl;
  }
  EXPECT_FALSE(platform::FolderFromCsidl(0x7F, f));
}

TEST(TempFileName, CreatesUniqueEmptyFilesWithTheWindowsNaming) {
  const fs::path dir = platform::KnownFolder(platform::Folder::Temp);
  fs::path first, second;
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
  EXPECT_EQ(GetTempFileName("/nowhere", "Bit", 0x1ABCD, name), 0xABCDu);
  EXPECT_EQ(name, fs::path("/nowhere/BitABCD.TMP"));
  EXPECT_FALSE(fs::exists(name));
}

TEST(TempFileName, MissingFolderFails) {
  fs::path name;
  EXPECT_EQ(GetTempFileName(platform::Root() / "missing", "Q", 0, name), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}
