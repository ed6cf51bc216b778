/*
 * Exercises a log file through its whole life: switched on by its mere existence, appended to from
 * several threads, emptied or cut to its tail when too large, and purged by age. The tests work on
 * real files below the platform root and judge by what is left on disk: sizes, bytes, permission
 * bits and folder entries. They also hold appending to leaving the caller's error state untouched,
 * so that a log call can stand between a failure and the code that reads its error.
 */
#include "platform/module_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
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
  // A folder has the right name and exists, yet it must not count as a log.
  fs::create_directory(platform::Root() / "folder.log");
  EXPECT_FALSE(platform::SwitchOnExistingLog(platform::Root() / "folder.log"));
  std::ofstream(log) << "kept";
  EXPECT_TRUE(platform::SwitchOnExistingLog(log));
  EXPECT_EQ(fs::file_size(log), 4u);
}

TEST(ModuleLog, AFileOverTheLimitIsEmptied) {
  const fs::path log = platform::Root() / "module.log";
  std::ofstream(log) << "x";
  // Growing the file to exactly the limit and then by one byte pins the comparison: only a size
  // above the limit empties it, and logging is still switched on afterwards.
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
  // The root is a folder, so appending to it has to fail. Both error values are set anew on each
  // pass and must survive the success as well as the failure.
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
  // "first\r\n" is 7 bytes and "second\r\n" 8, so the threads' output starts at byte 15.
  ASSERT_EQ(text.substr(0, 15), "first\r\nsecond\r\n");
  text.erase(0, 15);
  // Eight threads with 100 lines of 202 bytes each make 161600 bytes. As the lines are identical,
  // the order of the threads does not matter, but a torn or interleaved line would break the
  // comparison at some multiple of 202.
  ASSERT_EQ(text.size(), 800 * line.size());
  for (std::size_t at = 0; at < text.size(); at += line.size()) ASSERT_EQ(text.compare(at, line.size(), line), 0) << at;

  // A log removed while logging is on comes back, private to the user.
  fs::remove(log);
  EXPECT_TRUE(platform::AppendToLog(log, "again\r\n"));
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ModuleLog, TheCutReplacesTheFileWithItsTail) {
  const fs::path folder = platform::Root() / "QLOG";
  fs::create_directory(folder);
  const fs::path file = folder / "big.LOG";
  std::string content(1000, 'a');
  // The running alphabet makes positions recognisable: byte 700 is 'y' (700 % 26 = 24), so a tail
  // cut one byte off would not match.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  std::ofstream(file, std::ios::binary) << content;
  ::chmod(file.c_str(), 0600);
  const fs::path other = folder / "other";
  fs::create_hard_link(file, other);  // the cut makes a new file; the old one is left whole

  platform::CutLogToTail(file, 1000, 300);  // not above the limit: unchanged
  EXPECT_EQ(fs::file_size(file), 1000u);
  // 1000 bytes are above a limit of 999, so the last 300 stay, which are the bytes from 700 on.
  platform::CutLogToTail(file, 999, 300);
  std::ifstream in(file, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, content.substr(700));
  EXPECT_EQ(fs::file_size(other), 1000u);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The replacement is a new file, so it has to be given the old one's mode explicitly.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2u);  // no temporary sibling left
}

TEST(ModuleLog, LogsTenOrMoreCalendarDaysOldArePurgedExceptTheCurrentOne) {
  const fs::path folder = platform::Root() / "QLOG";
  fs::create_directory(folder);
  const auto now = std::chrono::system_clock::now();
  // Age is taken from the write time set below, not from the date in the name: the first file says
  // 2000 but is 9 days old and stays. At 10 days a file goes, and the extension matches in either
  // case. The last three rows are all 40 days old and stay for one reason each: the current log,
  // another prefix, another extension.
  const struct {
    const char* name;
    int age;  // days
    bool kept;
  } cases[] = {
      {"Fax 20000101.LOG", 9, true},  {"Fax 20000102.LOG", 10, false},  {"Fax 20000103.log", 40, false},
      {"Fax 20000104.LOG", 40, true}, {"Other 20000101.LOG", 40, true}, {"Fax 20000105.TXT", 40, true},
  };
  for (const auto& c : cases) {
    std::ofstream(folder / c.name) << "x";
    fs::last_write_time(folder / c.name, fs::file_time_type::clock::now() - std::chrono::hours(24 * c.age));
  }
  platform::PurgeOldLogs(folder, "Fax", folder / cases[3].name, now, 10);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(folder / c.name), c.kept) << c.name;
}
