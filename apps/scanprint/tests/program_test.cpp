// The program as a user starts it, under a root where a link or a file stands in place of the
// user's folder: it says why in one line and fails; it never aborts, and nothing reaches the
// link's target.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform_testing/fresh_root.h"
#include "platform_testing/program_run.h"

namespace {

namespace fs = std::filesystem;

TEST(CopyrelayProgram, NoFolderWhereTheUsersFolderBelongsIsSaidAndEndsTheStart) {
  const fs::path base = platform_testing::CurrentRoot();
  fs::create_directory(base / "elsewhere");
  const struct {
    const char* what;
    void (*plant)(const fs::path& home, const fs::path& elsewhere);
  } cases[] = {
      {"a link",
       [](const fs::path& home, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, home); }},
      {"a file", [](const fs::path& home, const fs::path&) { std::ofstream(home) << "x"; }},
  };
  for (const auto& c : cases) {
    const fs::path root = base / c.what;
    fs::create_directory(root);
    ASSERT_EQ(::chmod(root.c_str(), 0700), 0);
    c.plant(root / "home", base / "elsewhere");
    const platform_testing::ProgramRun run = platform_testing::RunProgram("Copyrelay", {}, root);
    EXPECT_EQ(run.status, 1) << c.what << ": " << run.said;
    const std::vector<std::string> lines = run.LinesOf("Copyrelay");
    ASSERT_EQ(lines.size(), 1u) << c.what << ": " << run.said;
    EXPECT_NE(lines[0].find((root / "home").string()), std::string::npos) << lines[0];
  }
  EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
}

}  // namespace
