// The debug log's lines and its cut, on the core: line ends as the messages give them, and a cut
// that replaces the file whole, keeping its mode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "debug_log.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;
using pjlkit::debuglog::LineText;

TEST(DebugLogLines, OnlyAMessageThatEndsInALineFeedEndsInCrLf) {
  const struct {
    const char* message;
    const char* line;
  } cases[] = {
      {"XChgImage: end TRUE\n", "20240102 03:04:05:006[ann] - XChgImage: end TRUE\r\n"},
      {"part of a line", "20240102 03:04:05:006[ann] - part of a line"},
      {"", "20240102 03:04:05:006[ann] - "},
      {"\n", "20240102 03:04:05:006[ann] - \r\n"},
      {"two\nlines\n", "20240102 03:04:05:006[ann] - two\nlines\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(LineText("20240102 03:04:05:006[", "ann", c.message), c.line) << c.message;
}

TEST(DebugLogLines, TheCutReplacesTheFileWithItsTail) {
  const fs::path file = platform_testing::CurrentRoot() / "big.LOG";
  std::string content(1000, 'a');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  std::ofstream(file, std::ios::binary) << content;
  ::chmod(file.c_str(), 0600);
  const fs::path other = platform_testing::CurrentRoot() / "other";
  fs::create_hard_link(file, other);  // the cut makes a new file; the old one is left whole

  pjlkit::debuglog::CutToTail(file, 1000, 300);  // not above the limit: unchanged
  EXPECT_EQ(fs::file_size(file), 1000u);
  pjlkit::debuglog::CutToTail(file, 999, 300);
  std::ifstream in(file, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, content.substr(700));
  EXPECT_EQ(fs::file_size(other), 1000u);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(platform_testing::CurrentRoot())) ++files;
  EXPECT_EQ(files, 2u);  // no temporary sibling left
}

}  // namespace
