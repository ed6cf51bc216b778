// Files beside a program live in the user's twin of its folder under the root; reads fall back to
// the program's own folder.
#include "platform/program_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProgramStoreTest, WritesGoToTheTwinAndReadsFallBack) {
  const fs::path root = platform_testing::CurrentRoot();
  const fs::path program = root / "Program Files" / "Pellan.Scan";  // a dot is no extension
  fs::create_directories(program);
  std::ofstream(program / "Pagemill.lrc") << "shipped";
  const fs::path settings = program / "setting" / "Pagemill.ini";

  // relative_path() drops the leading slash. With it, the absolute right-hand side would replace
  // everything before it, and the expected path would lose the root and VirtualStore.
  const fs::path twin = root / "home/AppData/Local/VirtualStore" / program.relative_path() / "setting" / "Pagemill.ini";
  EXPECT_EQ(platform::ProgramStorePath(settings), twin);
  EXPECT_EQ(platform::ProgramStoreForRead(settings), settings);  // nothing written yet
  EXPECT_EQ(platform::ProgramStoreForWrite(settings), twin);
  struct stat info {};
  // ProgramStoreForWrite has already made the twin's folders, though not the file itself, so the
  // parent can be checked here.
  ASSERT_EQ(::stat(twin.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // The write call must not create the folder on the program's side.
  EXPECT_FALSE(fs::exists(program / "setting"));

  // This open relies on the folders made above. Once the twin exists, the same read call switches
  // from the program's path to it.
  std::ofstream(twin) << "written";
  EXPECT_EQ(ReadAll(platform::ProgramStoreForRead(settings)), "written");
  EXPECT_EQ(ReadAll(platform::ProgramStoreForRead(program / "Pagemill.lrc")), "shipped");

  // Here the last component is itself made as a folder, where ProgramStoreForWrite stops at the
  // parent.
  const fs::path work = platform::ProgramStoreFolder(program / "work" / "save");
  EXPECT_TRUE(fs::is_directory(work));
  EXPECT_EQ(work, platform::ProgramStorePath(program / "work" / "save"));
}

TEST(ProgramStoreTest, RefusesPathsThatCouldLeaveTheTwin) {
  // The last path names the same place as /opt/app/x and is still refused, so a dot component is
  // enough.
  for (const char* path : {"relative/Pagemill.ini", "/opt/app/../../etc/passwd", "/opt/./app/x"})
    EXPECT_THROW(platform::ProgramStoreForWrite(path), std::invalid_argument) << path;

  // A link planted among the twin's folders is refused, never followed.
  const fs::path root = platform_testing::CurrentRoot();
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);
  const fs::path twinParent = platform::ProgramStorePath("/opt/app");
  // Only the parents are made, because the link needs the last name to be free.
  fs::create_directories(twinParent.parent_path());
  fs::create_directory_symlink(elsewhere, twinParent);
  // The path is well formed, so the refusal comes from the disk and has a different exception
  // type.
  EXPECT_THROW(platform::ProgramStoreForWrite("/opt/app/setting/x.ini"), fs::filesystem_error);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
