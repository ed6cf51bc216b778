// The debug log as the files show it: switched on by the folder, UTF-16LE lines with CR LF, the
// cut to the newest part, the purge of old days and the dump of a block.
#include "telesend/debug_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

class DebugLog : public ::testing::Test {
 protected:
  // The manual clock is set to the real time, which keeps it in step with the real file times that
  // the purge test gives its files.
  void SetUp() override {
    folder_ = platform::Root() / "program";
    fs::create_directories(folder_);
    clock_.SetWallTime(std::chrono::system_clock::now());
  }
  // The log is reached through free functions and so outlives a fixture object. Ending it here
  // keeps one test's open log from reaching the next.
  void TearDown() override { telesend::EndLog(); }

  // The last part of this path becomes the start of the log file's name, and QLOG is looked for in
  // the folder beside it. A test must create QLOG before it calls this, and may call it again
  // after changing the folder.
  void Start() { telesend::InitLog(folder_ / "QX71xFax", clock_); }

  // The file's text as UTF-8.
  static std::string Text(const fs::path& file) {
    // Binary mode keeps CR LF as written, so the tests can check the line ends themselves.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string wide(bytes.size() / 2, u'\0');
    // Joins two bytes to a character, low byte first: 01 90 becomes 0x9001. The casts to unsigned
    // char matter, since a plain char of 0xFF may be negative and would fill the upper bits. An
    // odd last byte is left out by the division above.
    for (std::size_t i = 0; i < wide.size(); ++i)
      wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return platform::WideToUtf8(wide);
  }

  fs::path folder_;
  platform::ManualClock clock_;
};

// Tried first with no QLOG at all, then with an ordinary file of that name. In both cases writing
// returns false.
TEST_F(DebugLog, OnlyAFolderNamedQlogSwitchesItOn) {
  Start();
  EXPECT_FALSE(telesend::WriteLog("nothing\n"));
  EXPECT_TRUE(telesend::LogFile().empty());
  std::ofstream(folder_ / "QLOG") << "a file, not a folder";
  Start();
  EXPECT_FALSE(telesend::WriteLog("nothing\n"));
  EXPECT_FALSE(telesend::DumpLog("abc", 3));
  // The folder still holds one entry, the QLOG file made above, so the refused calls created
  // nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// A lone LF is written as CR LF, while an existing CR LF is not doubled. The stamp belongs to the
// call and not to the line, so "already" and "broken" share one. The start line in the expected
// text comes from Start itself.
TEST_F(DebugLog, EntriesAreStampedUtf16LinesEndingInCrLf) {
  fs::create_directory(folder_ / "QLOG");
  Start();
  const fs::path file = telesend::LogFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.parent_path(), folder_ / "QLOG");
  EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(QX71xFax \d{8}\.LOG)")));
  EXPECT_TRUE(telesend::WriteLog("plain %d\n", 7));
  EXPECT_TRUE(telesend::WriteLog("already\r\nbroken\n"));
  EXPECT_TRUE(telesend::WriteFuncLog("CMainFrame::OnClose", "Start\n"));
  EXPECT_TRUE(telesend::WriteErrorLog("main_frame.cpp", 42, "CMainFrame::OnClose", "failed "));
  // Eight digits for the day, the time down to milliseconds, a bracketed part that may hold
  // anything but "]", then "> ".
  const std::string stamp = R"(\d{8} \d\d:\d\d:\d\d:\d{3}\[[^\]]+\]> )";
  const std::string expected = stamp + R"(-------------< Start Log Write >------------\r\n)" + stamp +
                               R"(plain 7\r\n)" + stamp + R"(already\r\nbroken\r\n)" + stamp +
                               R"(CMainFrame::OnClose : Start\r\n)" + stamp +
                               R"(failed file=main_frame.cpp\r\nline=42\r\nmodule=CMainFrame::OnClose\r\n)";
  EXPECT_TRUE(std::regex_match(Text(file), std::regex(expected))) << Text(file);
}

TEST_F(DebugLog, AFileOverTheLimitKeepsItsNewest838860Bytes) {
  fs::create_directory(folder_ / "QLOG");
  Start();
  const fs::path file = telesend::LogFile();
  // Growing the file fills it with zero bytes up to 10 bytes below 1048576. The next entry needs
  // 32 bytes for its text alone, so it must pass the limit.
  fs::resize_file(file, 1048576 - 10);
  EXPECT_TRUE(telesend::WriteLog("the last entry\n"));
  // 838860 is four fifths of 1048576, rounded down. It is even, so the cut does not split a
  // two-byte character.
  EXPECT_EQ(fs::file_size(file), 838860u);
  const std::string text = Text(file);
  // 14 letters plus CR and LF make 16, so the entry that caused the cut is itself kept whole at
  // the end.
  EXPECT_EQ(text.substr(text.size() - 16), "the last entry\r\n");
}

TEST_F(DebugLog, TwoThreadsEntriesAndTheCutNeverMix) {
  fs::create_directory(folder_ / "QLOG");
  Start();
  const fs::path file = telesend::LogFile();
  // Leaves 4000 bytes before the limit. An entry takes more than 100 bytes, so some 30 of the 600
  // fit before the cut, and the rest are written after it.
  fs::resize_file(file, 1048576 - 4000);  // the cut falls among the threads' entries
  std::vector<std::thread> threads;
  for (const char* name : {"ui", "worker"})
    threads.emplace_back([name] {
      for (int i = 0; i < 300; ++i) telesend::WriteFuncLog(name, "entry %03d of the %s thread\n", i, name);
    });
  for (std::thread& thread : threads) thread.join();
  // An odd size would mean half a character was written or cut, which would shift all text after
  // it.
  EXPECT_EQ(fs::file_size(file) % 2, 0u);
  // Both threads only add to the file, so a size below the starting one shows that the cut took
  // place.
  EXPECT_LT(fs::file_size(file), 1048576u - 4000u);  // cut
  const std::string text = Text(file);
  // Past the first line (the cut may start inside one) every line is one whole entry.
  const std::regex entry(
      R"(\d{8} \d\d:\d\d:\d\d:\d{3}\[[^\]]+\]> (ui|worker) : entry \d{3} of the (ui|worker) thread\r)");
  std::size_t lines = 0;
  // The zero bytes from the resize hold no line feed, so the first line runs through them into the
  // first entry and is skipped whole. That leaves up to 599 of the 600 entries to count.
  for (std::size_t at = text.find('\n') + 1; at < text.size(); ++lines) {
    const std::size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    ASSERT_TRUE(std::regex_match(text.substr(at, end - at), entry)) << text.substr(at, end - at);
    at = end + 1;
  }
  EXPECT_GT(lines, 500u);
}

TEST_F(DebugLog, LogsTenDaysOldArePurgedAtStartTodaysNever) {
  const fs::path logs = folder_ / "QLOG";
  fs::create_directory(logs);
  const struct {
    std::string name;
    // Days since the last write, which is what the purge goes by: both QX71xFax names carry dates
    // from 2000, yet the one written 9 days ago stays. The "Other" file stays at 30 days because
    // its name does not start like this program's logs.
    int age;
    bool kept;
  } cases[] = {
      {"QX71xFax 20000101.LOG", 10, false}, {"QX71xFax 20000102.LOG", 9, true}, {"Other 20000101.LOG", 30, true}};
  for (const auto& c : cases) {
    std::ofstream(logs / c.name) << "x";
    // The stream above is a temporary and is closed by now. Were it still open, its final write
    // would set the file time back to the present.
    fs::last_write_time(logs / c.name, fs::file_time_type::clock::now() - std::chrono::hours(24 * c.age));
  }
  Start();
  // Today's file, however old its stamp, stays.
  fs::last_write_time(telesend::LogFile(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
  // Start has already removed the one file that was due, and today's is spared even with a stamp
  // 40 days old, so this call finds nothing to delete and returns false.
  EXPECT_FALSE(telesend::DeleteOldLogs());
  EXPECT_TRUE(fs::exists(telesend::LogFile()));
  for (const auto& c : cases) EXPECT_EQ(fs::exists(logs / c.name), c.kept) << c.name;
}

TEST_F(DebugLog, ADumpOf20BytesIsAHeaderAndTwoLines) {
  fs::create_directory(folder_ / "QLOG");
  Start();
  // 20 bytes give one row of 16 and one of 4. The escape \xFF ends at the Z because Z is no hex
  // digit; a letter from A to F there would be read as part of the number.
  const std::string data = "@PJL SET A\r\n\x01\x7F\xFFZ1234";
  ASSERT_EQ(data.size(), 20u);
  EXPECT_TRUE(telesend::DumpLog(data.data(), data.size()));
  const std::string text = Text(telesend::LogFile());
  const std::string stamp = R"(\d{8} \d\d:\d\d:\d\d:\d{3}\[[^\]]+\]> )";
  // The first group skips the start line, using [\s\S] because a dot does not match line ends. The
  // five bytes 0D 0A 01 7F FF show as spaces in the text column. A row's hex part is 16 x 3 = 48
  // wide, so the second row's 12 characters are padded with 36 spaces.
  const std::string expected = R"([\s\S]*)" + stamp + R"(送信データ->0x[0-9A-F]{8,}\(20\)\r\n)" + stamp +
                               R"(40 50 4A 4C 20 53 45 54 20 41 0D 0A 01 7F FF 5A @PJL SET A     Z\r\n)" + stamp +
                               "31 32 33 34 " + std::string(36, ' ') + R"(1234\r\n)";
  EXPECT_TRUE(std::regex_match(text, std::regex(expected))) << text;
}

}  // namespace
