// Pagemill's work folders and file utilities.
#include "pagemill/work_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/program_store.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// These tests work on real folders below the test root and check what is left on disk after each
// call. CreateWorkFolders makes the folders and GetWorkFolders then hands out their paths, so they
// must be called in that order. Cleaning and write probing must leave alone whatever does not
// belong to them.
TEST(WorkFoldersTest, MadeInTheProgramsTwin) {
  const fs::path program = platform_testing::CurrentRoot() / "Apps" / "Pellan.Scan";
  fs::create_directories(program);
  ASSERT_TRUE(pagemill::CreateWorkFolders(program));
  const pagemill::WorkFolders folders = pagemill::GetWorkFolders();
  EXPECT_EQ(folders.work, platform::ProgramStorePath(program / "work"));
  EXPECT_EQ(folders.save, platform::ProgramStorePath(program / "work" / "save"));
  EXPECT_EQ(folders.preview, platform::ProgramStorePath(program / "work" / "preview"));
  // Unlike the three work folders, this one is given as the path beside the program, not as its
  // twin.
  EXPECT_EQ(folders.setting, program / "setting");
  for (const fs::path& folder : {folders.work, folders.save, folders.preview}) EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(program));  // nothing written beside the program itself
}

TEST(WorkFoldersTest, CleanFolderEmptiesFilesKeepsFoldersAndFollowsNoLink) {
  const fs::path root = platform_testing::CurrentRoot();
  const fs::path save = root / "save", outside = root / "outside";
  fs::create_directories(save / "sub" / "deeper");
  fs::create_directories(outside);
  std::ofstream(save / "0000002A_1.tif") << "page";
  std::ofstream(save / "sub" / "a.jpg") << "page";
  std::ofstream(save / "sub" / "deeper" / "b") << "page";
  std::ofstream(outside / "keep.txt") << "not ours";
  // The link itself has to go, but the file in the folder behind it must stay.
  fs::create_directory_symlink(outside, save / "sub" / "link");

  EXPECT_TRUE(pagemill::CleanFolder(save));
  std::vector<fs::path> left;
  for (const auto& entry : fs::recursive_directory_iterator(save)) left.push_back(entry.path());
  // Directory iteration has no fixed order, so the paths are sorted before comparing.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<fs::path>{save / "sub", save / "sub" / "deeper"}));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));

  // An empty path, a link given as the folder itself and a missing folder are all refused.
  EXPECT_FALSE(pagemill::CleanFolder(""));
  fs::create_directory_symlink(outside, root / "save-link");
  EXPECT_FALSE(pagemill::CleanFolder(root / "save-link"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_FALSE(pagemill::CleanFolder(root / "missing"));
}

TEST(WorkFoldersTest, WriteProbesLeaveOtherFilesAlone) {
  const fs::path folder = platform_testing::CurrentRoot() / "dest";
  fs::create_directories(folder);
  EXPECT_TRUE(pagemill::CheckFolderWritable(folder));
  EXPECT_TRUE(pagemill::CheckFolderWritable(folder / "scan.pdf"));  // a file's folder
  EXPECT_TRUE(fs::is_empty(folder));

  // A file that has the probe's name stays as it is (the second probe of a second may meet it).
  const fs::path taken = folder / (platform::WideToUtf8(pagemill::FormatCompactTime(std::time(nullptr))) + ".tvn");
  std::ofstream(taken) << "someone's";
  EXPECT_TRUE(pagemill::CheckFolderWritable(folder));
  std::ifstream in(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone's");

  // The folder can still be listed and entered, but no file can be created in it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_FALSE(pagemill::CheckFolderWritable(folder));
  }
  fs::permissions(folder, fs::perms::owner_all);
  // A bare name has no folder part to probe.
  EXPECT_FALSE(pagemill::CheckFolderWritable("relative-name"));
}

TEST(WorkFoldersTest, TimeTexts) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so month 5 prints as 06.
  t.tm_year = 2011 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 30;
  t.tm_hour = 17;
  t.tm_min = 5;
  t.tm_sec = 9;
  // A negative value lets mktime work out daylight saving itself, so 17:05:09 stays the local time
  // in the compact text.
  t.tm_isdst = -1;
  EXPECT_EQ(pagemill::FormatDisplayTime({pagemill::DisplayDate::Status::kValid, t}), u"2011/06/30 17:05:09");
  // The status decides before the time is looked at: the same valid time gives an empty text here.
  EXPECT_EQ(pagemill::FormatDisplayTime({pagemill::DisplayDate::Status::kNull, t}), u"");
  EXPECT_EQ(pagemill::FormatDisplayTime({pagemill::DisplayDate::Status::kInvalid, t}), u"Invalid DateTime");
  EXPECT_EQ(pagemill::FormatCompactTime(std::mktime(&t)), u"20110630170509");
}

}  // namespace
