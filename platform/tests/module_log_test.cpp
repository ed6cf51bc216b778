#include "platform/module_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

TEST(ModuleLog, OnlyAnExistingFileSwitchesLoggingOn) {
  const fs::path log = platform::Root() / "module.log";
  EXPECT_FALSE(platform::SwitchOnExistingLog(log));
  EXPECT_FALSE(fs::exists(log));  // never created
  fs::create_directory(platform::Root() / "folder.log");
  EXPECT_FALSE(platform::SwitchOnExistingLog(platform::Root() / "folder.log"));
  std::ofstream(log) << "kept";
  EXPECT_TRUE(platform::SwitchOnExistingLog(log));
  EXPECT_EQ(fs::file_size(log), 4u);
}

TEST(ModuleLog, AFileOverTheLimitIsEmptied) {
  const fs::path log = platform::Root() / "module.log";
  std::ofstream(log) << "x";
  fs::resize_file(log, platform::kModuleLogLimit);
  EXPECT_TRUE(platform::SwitchOnExistingLog(log));
  EXPECT_EQ(fs::file_size(log), platform::kModuleLogLimit);  // at the limit: kept
  fs::resize_file(log, platform::kModuleLogLimit + 1);
  EXPECT_TRUE(platform::SwitchOnExistingLog(log));
  EXPECT_EQ(fs::file_size(log), 0u);
}

TEST(ModuleLog, AppendingKeepsTheLastErrorAndNeverMixesLines) {
  const fs::path log = platform::Root() / "module.log";
  std::ofstream(log) << "first\r\n";
  for (const fs::path& path : {log, platform::Root()}) {  // a line written, and one dropped
    SetLastError(ERROR_INVALID_PARAMETER);
    errno = EDOM;
    EXPECT_EQ(platform::AppendToLog(path, "second\r\n"), path == log);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(errno, EDOM);
  }

  // Lines from several threads at once arrive whole.
  const std::string line = std::string(200, 'x') + "\r\n";
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t)
    writers.emplace_back([&] {
      for (int i = 0; i < 100; ++i) platform::AppendToLog(log, line);
    });
  for (std::thread& writer : writers) writer.join();
  std::ifstream in(log, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(text.substr(0, 15), "first\r\nsecond\r\n");
  text.erase(0, 15);
  ASSERT_EQ(text.size(), 800 * line.size());
  for (std::size_t at = 0; at < text.size(); at += line.size()) ASSERT_EQ(text.compare(at, line.size(), line), 0) << at;

  // A log removed while logging is on comes back, private to the user.
  fs::remove(log);
  EXPECT_TRUE(platform::AppendToLog(log, "again\r\n"));
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}
