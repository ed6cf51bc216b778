/*
 * Checks a log that writes only if its file already exists. A test sets the path, creates the file
 * and calls Examine, which decides whether later lines are written and empties a file that has
 * grown too large. Stamps and the banner take their time from a manual clock, so the elapsed
 * seconds can be compared exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform_testing/fresh_root.h"
#include "trace_log.h"

namespace xwire {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TraceLogTest : public ::testing::Test {
 protected:
  fs::path path_ = platform_testing::CurrentRoot() / "tavxwire.log";
  platform::ManualClock clock_;
  // Declared after the clock because it is constructed from it.
  TraceLog log_{clock_};

  void SetUp() override { log_.SetPath(path_); }
};

TEST_F(TraceLogTest, IsOffUntilTheFileExists) {
  log_.Examine();
  log_.Line("nothing");
  EXPECT_FALSE(fs::exists(path_));

  std::ofstream(path_).close();
  // Writing a line does not look for the file again; only Examine does.
  log_.Line("still off until examined");
  EXPECT_EQ(fs::file_size(path_), 0u);
  log_.Examine();
  log_.Line("on");
  EXPECT_EQ(Contents(path_), "on\r\n");
}

TEST_F(TraceLogTest, EmptiesALogOverTenMegabytesOnly) {
  // The comma expression creates the empty file first and then yields its path for the resize. A
  // size exactly at the limit is kept.
  fs::resize_file((std::ofstream(path_).close(), path_), kTraceLogLimit);
  log_.Examine();
  EXPECT_EQ(fs::file_size(path_), kTraceLogLimit);
  // This is 11534336 bytes, over the limit; the file is emptied rather than removed, so logging
  // stays on.
  fs::resize_file(path_, 11u << 20);
  log_.Examine();
  EXPECT_EQ(fs::file_size(path_), 0u);
  EXPECT_TRUE(log_.IsOn());
}

TEST_F(TraceLogTest, StampsCountFromTheClockBase) {
  std::ofstream(path_).close();
  log_.Examine();
  log_.StampedLine("first");
  clock_.Advance(std::chrono::milliseconds(1234));
  log_.StampedLine("later");
  // Moves the zero point to the present, so the next stamp shows the 5 ms since then and not
  // 1.239.
  log_.RestartClock();
  clock_.Advance(std::chrono::milliseconds(5));
  log_.StampedLine("restarted");
  EXPECT_EQ(Contents(path_), "[0.000] first\r\n[1.234] later\r\n[0.005] restarted\r\n");
}

TEST_F(TraceLogTest, WritesTheBannerAndErrorLines) {
  std::ofstream(path_).close();
  log_.Examine();
  log_.Banner("tavxwire");
  log_.SystemError("HttpXmlApp", 7, 126, "tavcodec.dll");
  log_.SystemError("HttpXmlApp", 8, 0, "not written for code 0");
  // With an empty message the "Message:" line is left out, so the next entry follows at once.
  log_.Error("XmlWriter", 9, "QelXMLEncode", 160, {});
  log_.ProcessError("XmlReader", 10, "No tag name.");
  const std::string text = Contents(path_);
  // The elapsed time is fixed at zero here, but the date and time are matched by shape only.
  EXPECT_TRUE(std::regex_search(
      text,
      std::regex("^\r\n\\[0\\.000\\]  ========== +\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d tavxwire ========== \r\n")))
      << text;
  EXPECT_NE(text.find("HttpXmlApp(7) : System Error(126)\r\nMessage: tavcodec.dll\r\n"), std::string::npos);
  EXPECT_EQ(text.find("code 0"), std::string::npos);
  EXPECT_NE(
      text.find("XmlWriter(9) : QelXMLEncode Error(160)\r\nXmlReader(10) : Process Error\r\nMessage: No tag name.\r\n"),
      std::string::npos);
}

}  // namespace
}  // namespace xwire
