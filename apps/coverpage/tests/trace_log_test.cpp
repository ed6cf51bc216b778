/*
 * Runs the trace log against registry values, a clock set by hand and files on disk, and checks
 * which lines reach which file. A test writes its values with SetValues, then calls StartLog to
 * get a log configured from that key, and reads the result back through BesideProgram and
 * Contents. SetValues adds to what the key already holds, so a second call changes just the values
 * it names. The last test forks two writers instead, to check the lock between processes.
 */
#include "leafwright/trace_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <variant>

#include "platform/format.h"
#include "platform/program_store.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform_testing/fresh_root.h"

namespace leafwright {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using RegistryValue = std::variant<std::string, DWORD>;

// 2012-05-01 14:03:07.045 local time.
std::chrono::system_clock::time_point FirstOfMay() {
  std::tm t{};
  t.tm_year = 112;
  t.tm_mon = 4;
  t.tm_mday = 1;
  t.tm_hour = 14;
  t.tm_min = 3;
  t.tm_sec = 7;
  // A negative value leaves it to mktime to find out whether daylight saving applies, so the wall
  // time is 14:03:07 in whatever zone the test runs.
  t.tm_isdst = -1;
  // time_t holds whole seconds here, so the milliseconds are added afterwards; they show up as
  // "0045" in a log line.
  return std::chrono::system_clock::from_time_t(std::mktime(&t)) + 45ms;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programFolder_ = platform_testing::CurrentRoot() / "Programs" / "Leafwright";
    clock_.SetWallTime(FirstOfMay());
  }

  // The editor's values under its log key.
  static void SetValues(const std::map<std::string, RegistryValue>& values) {
    HKEY key = nullptr;
    // RegCreateKeyExA opens the key when it exists and keeps its values. ASSERT_EQ returns from
    // this function, which is why it has to return void.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTraceLogKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, value] : values) {
      // The size given for a REG_SZ value counts the terminating null, hence the + 1; a DWORD is
      // passed by the address of the value inside the variant.
      if (const auto* text = std::get_if<std::string>(&value))
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                       static_cast<DWORD>(text->size() + 1));
      else
        RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&std::get<DWORD>(value)),
                       sizeof(DWORD));
    }
    RegCloseKey(key);
  }

  // The log as the editor sets it up at start.
  std::unique_ptr<TraceLog> StartLog() {
    auto log = std::make_unique<TraceLog>(programFolder_ / "Leafwright", clock_);
    log->Configure(kTraceLogKey, kTraceLogFileName, "");
    return log;
  }

  fs::path BesideProgram(const std::string& name) const { return platform::ProgramStorePath(programFolder_ / name); }

  fs::path programFolder_;
  platform::ManualClock clock_;
};

TEST_F(TraceLogTest, WithoutTheRegistryKeyNothingIsWritten) {
  auto log = StartLog();
  EXPECT_FALSE(log->Trace("Upload %d", 1));
  EXPECT_FALSE(fs::exists(BesideProgram(kTraceLogFileName)));
  // SetUp composes this path without creating the folder, so its absence shows that the refused
  // line did not create it either.
  EXPECT_FALSE(fs::exists(programFolder_));
}

TEST_F(TraceLogTest, LevelsAndOutputsSwitchTheLog) {
  struct Case {
    const char* name;
    std::map<std::string, RegistryValue> values;
    bool written;
  };
  const Case cases[] = {
      {"level 1", {{"OutLevel", DWORD{1}}}, false},
      {"level 2", {{"OutLevel", DWORD{2}}}, true},
      {"level 5 is 2", {{"OutLevel", DWORD{5}}}, true},
      {"no output at all",
       {{"OutLevel", DWORD{2}}, {"ToLogFile", DWORD{0}}, {"ToXML", DWORD{0}}, {"ToDebugWnd", DWORD{0}}},
       false},
      {"the debugger's output alone", {{"OutLevel", DWORD{2}}, {"ToLogFile", DWORD{0}}, {"ToXML", DWORD{0}}}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Puts all four values back before the case's own go on top, since the key carries over from
    // one case to the next. A case that names OutLevel alone thus runs with all outputs on.
    SetValues({{"OutLevel", DWORD{0}}, {"ToLogFile", DWORD{1}}, {"ToXML", DWORD{1}}, {"ToDebugWnd", DWORD{1}}});
    SetValues(test.values);
    // A file left by an earlier case would make the existence check below pass or fail for the
    // wrong reason.
    fs::remove(BesideProgram(kTraceLogFileName));
    auto log = StartLog();
    EXPECT_EQ(log->Trace("step %s", "one"), test.written);
    EXPECT_EQ(fs::exists(BesideProgram(kTraceLogFileName)), test.written);
  }
}

TEST_F(TraceLogTest, LinesBeginWithTheTimeOfDayAndEndWithCrLf) {
  SetValues({{"OutLevel", DWORD{2}}});
  auto log = StartLog();
  EXPECT_TRUE(log->Trace("Store %d into slot %s", 3, "A"));
  // The first log is already configured; the changed value is meant for the second one. Both write
  // to the same file, so the expected contents hold one line with the time and one without.
  SetValues({{"OutputTimeInfo", DWORD{0}}});
  auto plain = StartLog();
  // A text of 2500 characters is cut to 2000, and the CR LF comes on top of that.
  EXPECT_TRUE(plain->Trace("%s", std::string(2500, 'x').c_str()));
  EXPECT_EQ(Contents(BesideProgram(kTraceLogFileName)),
            "14:03:07 0045 Store 3 into slot A\r\n" + std::string(2000, 'x') + "\r\n");
}

TEST_F(TraceLogTest, ADayFileNameStartsANewFileEachDay) {
  SetValues({{"OutLevel", DWORD{2}}, {"UseDayFileName", DWORD{1}}, {"OutputTimeInfo", DWORD{0}}});
  auto log = StartLog();
  EXPECT_TRUE(log->Trace("first"));
  // The same log object is used on both days, so the name has to be worked out for each line from
  // the clock, not once at the start.
  clock_.SetWallTime(FirstOfMay() + 24h);
  EXPECT_TRUE(log->Trace("second"));
  EXPECT_EQ(Contents(BesideProgram("20120501Leafwright.log")), "first\r\n");
  EXPECT_EQ(Contents(BesideProgram("20120502Leafwright.log")), "second\r\n");
}

TEST_F(TraceLogTest, AFilePastItsSizeStartsAgain) {
  // The size is looked at before a line is written. At 1022 bytes "b" is still appended and takes
  // the file past the limit; "c" then finds 1025 bytes and starts the file again.
  SetValues({{"OutLevel", DWORD{2}}, {"DeleteFileSize", DWORD{1}}, {"OutputTimeInfo", DWORD{0}}});
  auto log = StartLog();
  const std::string long_line(1020, 'a');
  EXPECT_TRUE(log->Trace("%s", long_line.c_str()));  // 1022 bytes: kept
  EXPECT_TRUE(log->Trace("b"));                      // 1025 bytes now
  EXPECT_EQ(Contents(BesideProgram(kTraceLogFileName)).size(), 1025u);
  EXPECT_TRUE(log->Trace("c"));
  EXPECT_EQ(Contents(BesideProgram(kTraceLogFileName)), "c\r\n");
}

TEST_F(TraceLogTest, TheRegistrysFolderCountsItsFileNameDoesNot) {
  const fs::path folder = platform_testing::CurrentRoot() / "logs";
  fs::create_directories(folder);
  SetValues({{"OutLevel", DWORD{2}},
             {"LogFolder", folder.string() + "\\"},
             {"LogFileName", std::string("other.log")},
             {"OutputTimeInfo", DWORD{0}}});
  // Configure is given kTraceLogFileName, and that name wins over the LogFileName value, while
  // LogFolder decides where the file goes.
  auto log = StartLog();
  EXPECT_TRUE(log->Trace("here"));
  EXPECT_EQ(Contents(folder / kTraceLogFileName), "here\r\n");
  EXPECT_FALSE(fs::exists(folder / "other.log"));
}

TEST_F(TraceLogTest, ALineWaitsForTheLockAndIsDroppedWhenItStaysTaken) {
  SetValues({{"OutLevel", DWORD{2}}, {"OutputTimeInfo", DWORD{0}}});
  auto log = StartLog();
  // The lock goes by the log's file name, so a second NamedLock of that name stands for another
  // writer.
  platform::NamedLock other(kTraceLogFileName);
  ASSERT_TRUE(other.TryAcquire());
  const auto before = clock_.Now();
  EXPECT_FALSE(log->Trace("dropped"));
  // Nothing in the test moves the manual clock between the two readings, so the time that passed
  // was spent inside Trace, waiting for the lock.
  EXPECT_GE(clock_.Now() - before, kTraceLockWait);
  other.Release();
  EXPECT_TRUE(log->Trace("kept"));
  // The dropped line is not kept for later: once the lock is free, the new line is the whole file.
  EXPECT_EQ(Contents(BesideProgram(kTraceLogFileName)), "kept\r\n");
}

TEST_F(TraceLogTest, TwoProcessesNeverInterleaveALine) {
  SetValues({{"OutLevel", DWORD{2}}, {"OutputTimeInfo", DWORD{0}}});
  constexpr int kLines = 200;
  constexpr std::size_t kWidth = 1500;
  std::vector<pid_t> children;
  for (char letter : {'p', 'q'}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each child builds its own log and leaves out clock_, so it runs on the constructor's
      // default clock and not on the manual one.
      TraceLog log(programFolder_ / "Leafwright");
      log.Configure(kTraceLogKey, kTraceLogFileName, "");
      const std::string text(kWidth, letter);
      bool all = true;
      // Trace stands before the && so that it is still called after an earlier line has failed.
      for (int i = 0; i < kLines; ++i) all = log.Trace("%s", text.c_str()) && all;
      // _exit ends the child at once, without returning into the test runner or flushing output
      // buffers copied from the parent.
      _exit(all ? 0 : 1);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream lines(Contents(BesideProgram(kTraceLogFileName)));
  std::map<char, int> counts;
  for (std::string line; std::getline(lines, line);) {
    // getline takes off the LF and leaves the CR, so a whole line is 1501 characters.
    ASSERT_EQ(line.size(), kWidth + 1);
    ASSERT_EQ(line.back(), '\r');
    // The first character that differs from the first letter has to be the CR at index 1500; a
    // mixed line would have one earlier.
    ASSERT_EQ(line.find_first_not_of(line.front()), kWidth);
    ++counts[line.front()];
  }
  // 200 lines for each letter show that no line was lost while the two processes competed for the
  // lock.
  EXPECT_EQ(counts, (std::map<char, int>{{'p', kLines}, {'q', kLines}}));
}

}  // namespace
}  // namespace leafwright
