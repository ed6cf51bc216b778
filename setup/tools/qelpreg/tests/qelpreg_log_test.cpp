#include "qelpreg_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/paths.h"
#include "platform_testing/fresh_root.h"

namespace {

using namespace qelpreg;
namespace fs = std::filesystem;

fs::path LogPath() { return platform::KnownFolder(platform::Folder::Temp) / "qelpreg.log"; }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each line stamped with the seconds since the header, on the given clock; lines appended to
// what the file held.
TEST(QelpregLogTest, LinesAreStampedWithTheSecondsSinceTheHeader) {
  std::ofstream(LogPath(), std::ios::binary) << "earlier run\r\n";
  platform::ManualClock clock;
  clock.Advance(std::chrono::milliseconds(5000));  // the tick count does not start at zero
  QelpregLog log;
  log.Open("qelpreg", clock);
  ASSERT_TRUE(log.Enabled());
  log.Header();
  clock.Advance(std::chrono::milliseconds(1234));
  log.Line("CQelpregApp::Install Start");
  clock.Advance(std::chrono::milliseconds(59766));
  log.Error("CQelpregApp::ParseCmdLine", "Inf Not Found");
  const std::regex expected(
      "earlier run\r\n"
      "\r\n\\[0\\.000\\]  ====================  \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d  ==================== \r\n"
      "\\[1\\.234\\] CQelpregApp::Install Start\r\n"
      "\\[61\\.000\\] CQelpregApp::ParseCmdLine Error\t\"Inf Not Found\"\r\n");
  const std::string text = ReadAll(LogPath());
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

// The log file is written only when it is a regular file: never through a link, into a folder or
// a pipe of that name, and never created.
TEST(QelpregLogTest, OnlyAnExistingRegularFileIsWritten) {
  const fs::path target = platform_testing::CurrentRoot() / "target.txt";
  const struct {
    const char* what;
    void (*make)(const fs::path& log, const fs::path& target);
  } cases[] = {
      {"missing", [](const fs::path&, const fs::path&) {}},
      {"link to a file", [](const fs::path& log, const fs::path& target) { fs::create_symlink(target, log); }},
      {"dangling link", [](const fs::path& log, const fs::path&) { fs::create_symlink("nowhere.log", log); }},
      {"folder", [](const fs::path& log, const fs::path&) { fs::create_directory(log); }},
      {"pipe", [](const fs::path& log, const fs::path&) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    std::ofstream(target, std::ios::binary) << "keep";
    fs::remove_all(LogPath());
    c.make(LogPath(), target);
    QelpregLog log;
    log.Open("qelpreg");
    EXPECT_FALSE(log.Enabled()) << c.what;
    log.Header();
    log.Line("text");
    EXPECT_EQ(ReadAll(target), "keep") << c.what;
    EXPECT_FALSE(fs::exists(LogPath().parent_path() / "nowhere.log")) << c.what;
    if (std::string(c.what) == "missing") {
      EXPECT_FALSE(fs::exists(LogPath()));
    }
  }
}

}  // namespace
