/*
 * Makes folders twice under one base with the same prefix and looks at their names, mode and
 * contents, then asks for the program's own root. That root belongs to the whole process, so every
 * later reader has to get the folder the first TemporaryRoot call made.
 */
#include "platform_testing/temporary_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/paths.h"

namespace fs = std::filesystem;

TEST(TemporaryRoot, EachFolderIsNewAndPrivate) {
  const fs::path base = platform::Root();
  const fs::path first = platform_testing::MakeTemporaryFolder(base, "probe");
  const fs::path second = platform_testing::MakeTemporaryFolder(base, "probe");
  EXPECT_NE(first, second);
  for (const fs::path& folder : {first, second}) {
    EXPECT_EQ(folder.parent_path(), base);
    EXPECT_EQ(folder.filename().string().rfind("probe-", 0), 0u) << folder;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

TEST(TemporaryRoot, TheProgramRootIsMadeOnceAndBecomesThePlatformRoot) {
  const fs::path& root = platform_testing::TemporaryRoot(platform_testing::RootStorage::kMemory);
  EXPECT_TRUE(fs::is_directory(root));
  // Memory storage lies in /dev/shm where that exists, with the ordinary temporary folder as the
  // fallback.
  EXPECT_EQ(root.parent_path(), fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
  EXPECT_EQ(platform::Root(), root);
  EXPECT_EQ(&platform_testing::TemporaryRoot(), &root);  // the first call decided
}
