// The driver's exports and the escapes of its table, called as the engine calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/error.h"
#include "platform/module.h"
#include "platform_testing/fresh_root.h"
#include "qx71xpgd/qx71xpgd.h"

namespace {

// Loads the built driver library from the test binaries' folder and calls it through two exports
// bound by name, so the tests go through the module's real boundary. Each test loads and binds
// afresh in SetUp, whose assertions stop the test before a null pointer is called. The remaining
// entry points are reached only through the table that the enable call fills, which is why the
// escape test has to enable the driver first.
class DriverEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "qx71xpgd.dll");
    ASSERT_TRUE(driver_);
    enable_ = driver_.Bind<PFN_DrvEnableDriver>("DrvEnableDriver");
    query_ = driver_.Bind<PFN_DrvQueryDriverInfo>("DrvQueryDriverInfo");
    ASSERT_NE(enable_, nullptr);
    ASSERT_NE(query_, nullptr);
  }
  platform::Library driver_;
  PFN_DrvEnableDriver enable_ = nullptr;
  PFN_DrvQueryDriverInfo query_ = nullptr;
};

TEST_F(DriverEntries, EnableDriverRefusesOldEnginesAndShortRecordsUntouched) {
  struct Case {
    ULONG version;
    ULONG size;
  } cases[] = {{0x1FFFF, sizeof(DRVENABLEDATA)}, {0x20000, 15}};
  for (const Case& c : cases) {
    DRVENABLEDATA data;
    // A non-zero pattern shows up any write, including one that merely clears the record.
    std::memset(&data, 0xA5, sizeof data);
    EXPECT_FALSE(enable_(c.version, c.size, &data)) << std::hex << c.version << " " << c.size;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&data);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof data, [](BYTE b) { return b == 0xA5; }));
  }
}

TEST_F(DriverEntries, TableHoldsTheTwentyFiveEntriesInOrder) {
  DRVENABLEDATA data{};
  ASSERT_TRUE(enable_(0x20000, sizeof data, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  // Must stop the test on a mismatch, since the loop below uses this count to index the expected
  // array.
  ASSERT_EQ(data.c, 25u);
  const ULONG expected[] = {0,  1,  2,  3,  4,  35, 34, 33, 32, 19, 14, 23, 7,
                            18, 20, 13, 12, 15, 16, 17, 24, 25, 57, 58, 22};
  for (ULONG i = 0; i < data.c; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, expected[i]) << "entry " << i;
    EXPECT_NE(data.pdrvfn[i].pfn, nullptr) << "entry " << i;
  }
}

TEST_F(DriverEntries, QueryDriverInfoAnswersUserModeInFourBytes) {
  DWORD answer = 7, needed = 0;
  BYTE small[3] = {};
  // Cleared so that the error read below can only come from the query itself.
  SetLastError(0);
  EXPECT_FALSE(query_(DRVQUERY_USERMODE, small, sizeof small, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 4u);
  ASSERT_TRUE(query_(DRVQUERY_USERMODE, &answer, sizeof answer, &needed));
  EXPECT_EQ(answer, 1u);
  // The buffer is large enough here, so the refusal is about the query number.
  EXPECT_FALSE(query_(2, &answer, sizeof answer, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(DriverEntries, EscapesReadAndWriteOnlyWhatTheyWereGiven) {
  DRVENABLEDATA data{};
  ASSERT_TRUE(enable_(0x20000, sizeof data, &data));
  PFN_DrvEscape escape = nullptr;
  for (ULONG i = 0; i < data.c; ++i)
    if (data.pdrvfn[i].iFunc == INDEX_DrvEscape)
      escape = reinterpret_cast<PFN_DrvEscape>(reinterpret_cast<void (*)()>(data.pdrvfn[i].pfn));
  ASSERT_NE(escape, nullptr);

  struct CopyCase {
    DWORD requested;
    DWORD reported;
  } copies[] = {{0, 1}, {5000, 999}, {42, 42}};
  // The return value is 0 for success while the output carries the count: 0 is raised to 1, 5000
  // is cut to 999, and 42 passes unchanged.
  for (const CopyCase& c : copies) {
    DWORD in = c.requested, out = 0;
    EXPECT_EQ(escape(nullptr, SETCOPYCOUNT, sizeof in, &in, sizeof out, &out), 0u) << c.requested;
    EXPECT_EQ(out, c.reported) << c.requested;
  }
  EXPECT_EQ(escape(nullptr, SETCOPYCOUNT, 0, nullptr, 0, nullptr), ULONG(-1));
  DWORD shortOut = 0xFFFF;
  DWORD in = 3;
  EXPECT_EQ(escape(nullptr, SETCOPYCOUNT, sizeof in, &in, 2, &shortOut), 0u);
  EXPECT_EQ(shortOut, 0xFFFFu) << "an output too small for the count is left alone";

  // QUERYESCSUPPORT reads the 16-bit word of its input only.
  const std::map<WORD, ULONG> supported = {{QUERYESCSUPPORT, 1}, {SETCOPYCOUNT, 1}, {GETTECHNOLOGY, 0}, {99, 0}};
  // GETTECHNOLOGY is reported as unsupported although the escape itself answers further down.
  for (const auto& [queried, answer] : supported) {
    WORD word = queried;
    EXPECT_EQ(escape(nullptr, QUERYESCSUPPORT, sizeof word, &word, 0, nullptr), answer) << queried;
  }
  EXPECT_EQ(escape(nullptr, QUERYESCSUPPORT, 1, &in, 0, nullptr), 0u);

  char technology[8];
  std::memset(technology, 'x', sizeof technology);
  // "Raster" with its terminator takes exactly 7 bytes, leaving the eighth as a guard against
  // overrun.
  EXPECT_EQ(escape(nullptr, GETTECHNOLOGY, 0, nullptr, 7, technology), 1u);
  EXPECT_EQ(std::string(technology, 7), std::string("Raster\0", 7));
  EXPECT_EQ(technology[7], 'x');
  std::memset(technology, 'x', sizeof technology);
  // Six bytes would hold the letters but not the terminator, so the call fails rather than
  // truncating.
  EXPECT_EQ(escape(nullptr, GETTECHNOLOGY, 0, nullptr, 6, technology), 0u);
  EXPECT_EQ(technology[0], 'x');
}

}  // namespace
