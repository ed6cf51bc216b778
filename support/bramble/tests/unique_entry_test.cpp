/*
 * Pins down how unique directory names are built and what happens when a name is already taken.
 * The fixture holds the clock at one moment, so calls within a test share a stamp and only prefix
 * and counter can tell their names apart. Expected names are the prefix, the stamp, then eight
 * hexadecimal counter digits. The stamp is also checked on its own, without touching the disk.
 */
#include "bramble/filesystem/unique_entry.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "bramble/exception.h"
#include "platform/clock.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;

namespace {

// 5 July 2012, 9:05:03.000045 local time.
std::chrono::system_clock::time_point July5th2012() {
  std::tm local{};
  local.tm_year = 2012 - 1900;
  // Months count from 0, so 6 is July.
  local.tm_mon = 6;
  local.tm_mday = 5;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 3;
  // A negative value lets mktime work out daylight saving; 0 would move the hour wherever summer
  // time applies in July.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::microseconds(45);
}

class UniqueEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_.SetWallTime(July5th2012()); }
  fs::path parent_ = platform_testing::CurrentRoot() / "Temp" / "documents";
  platform::ManualClock clock_;
};

TEST_F(UniqueEntryTest, NamesAreStampAndCounter) {
  const auto first = bramble::filesystem::create_unique_directory(parent_, "", clock_);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, parent_ / "201207059534500000000");
  EXPECT_TRUE(fs::is_directory(*first)) << "missing parents are made too";

  // Same microsecond: the next counter value.
  const auto second = bramble::filesystem::create_unique_directory(parent_, "doc", clock_);
  const auto third = bramble::filesystem::create_unique_directory(parent_, "doc", clock_);
  // The counter is back at 0 because the prefix makes this a different name from the first.
  EXPECT_EQ(second->filename(), "doc201207059534500000000");
  EXPECT_EQ(third->filename(), "doc201207059534500000001");
  EXPECT_TRUE(fs::is_directory(*third));
}

TEST_F(UniqueEntryTest, CounterIsHexadecimal) {
  // Needed first, as create_directory makes only the last level of a path.
  fs::create_directories(parent_);
  for (int i = 0; i < 10; ++i) fs::create_directory(parent_ / ("p20120705953450000000" + std::to_string(i)));
  EXPECT_EQ(bramble::filesystem::create_unique_directory(parent_, "p", clock_)->filename(), "p20120705953450000000A");
}

TEST_F(UniqueEntryTest, AFileInTheWayIsAFailure) {
  fs::create_directories(parent_);
  // The temporary stream closes at the end of this statement, so the file exists before the call.
  std::ofstream(parent_ / "x201207059534500000000") << "file";
  EXPECT_THROW(bramble::filesystem::create_unique_directory(parent_, "x", clock_), fs::filesystem_error);
}

TEST_F(UniqueEntryTest, RunningOutOfCountersIsARuntimeError) {
  using bramble::filesystem::type_directory;
  // With a limit of 2, these calls use up counters 0 and 1.
  for (int i = 0; i < 2; ++i) bramble::filesystem::create_unique_entry<type_directory>(parent_, "", clock_, 2);
  EXPECT_THROW(bramble::filesystem::create_unique_entry<type_directory>(parent_, "", clock_, 2),
               bramble::runtime_error);
}

TEST(UniqueEntryStamp, DropsLeadingZerosAfterTheDate) {
  // 9, 5, 3 and 45 microseconds are written unpadded, giving 9 5 3 45 after 20120705.
  EXPECT_EQ(bramble::filesystem::unique_entry_stamp(July5th2012()), "2012070595345");
  EXPECT_EQ(bramble::filesystem::unique_entry_stamp(July5th2012() + std::chrono::hours(14) + std::chrono::minutes(54) +
                                                    std::chrono::seconds(56) + std::chrono::microseconds(999000)),
            "20120705235959999045");
}

}  // namespace
