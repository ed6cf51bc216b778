// Device profiles of a driver INI: the queue's index from its printer data and the profile file.
#include "driverrecord/device_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "driverrecord_testing/record_queue.h"

namespace {

TEST(DeviceProfileTest, TheQueuesIndexIsAFourByteDwordBelowTheProfileCount) {
  HANDLE printer = driverrecord_testing::AddRecordQueue(u"Profile Queue", u"FILE:");
  ASSERT_NE(printer, nullptr);
  const std::filesystem::path folder = platform_testing::CurrentRoot();
  const std::u16string ini = platform::Utf8ToWide((folder / "qx71xprt.ini").string());
  // With two profiles the valid indexes are 0 and 1. The temporary stream closes at the end of the
  // statement, so the text is on disk before the next read.
  std::ofstream(folder / "qx71xprt.ini") << "[MultiDevice]\nCount=2\n";
  EXPECT_EQ(driverrecord::ProfileIndex(printer, ini), -1);  // none stored
  // The bytes are little-endian, so {2, 0, 0, 0} is 2, the first index past the end. The
  // REG_BINARY case has the same bytes as the first one and differs only in type.
  const struct {
    DWORD type;
    std::vector<BYTE> data;
    int index;
  } cases[] = {
      {REG_DWORD, {1, 0, 0, 0}, 1},
      {REG_DWORD, {0, 0, 0, 0}, 0},
      {REG_DWORD, {2, 0, 0, 0}, -1},              // no such profile
      {REG_DWORD, {0xFF, 0xFF, 0xFF, 0x7F}, -1},  // the largest int
      {REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, -1},  // negative
      {REG_BINARY, {1, 0, 0, 0}, -1},             // not a DWORD
  };
  for (const auto& c : cases) {
    ASSERT_EQ(SetPrinterDataW(printer, u"ProfileIndex", c.type, c.data.data(), DWORD(c.data.size())), 0u);
    // The byte is converted to int so that a failure prints its number and not a character.
    EXPECT_EQ(driverrecord::ProfileIndex(printer, ini), c.index) << c.type << " " << int{c.data[0]};
  }
  // Without profiles no index is one.
  const BYTE zero[] = {0, 0, 0, 0};
  ASSERT_EQ(SetPrinterDataW(printer, u"ProfileIndex", REG_DWORD, zero, 4), 0u);
  // Index 0 was valid under Count=2; a negative count must not let it through.
  std::ofstream(folder / "qx71xprt.ini") << "[MultiDevice]\nCount=-1\n";
  EXPECT_EQ(driverrecord::ProfileIndex(printer, ini), -1);
  ClosePrinter(printer);
}

TEST(DeviceProfileTest, AProfileIsAPlainFileBesideTheDriverIni) {
  const std::filesystem::path folder = platform_testing::CurrentRoot();
  const std::u16string ini = platform::Utf8ToWide((folder / "qx71xprt.ini").string());
  // Keys count from 1 and indexes from 0, so index 0 reads Profile1 and index 2 reads Profile3.
  std::ofstream(folder / "qx71xprt.ini") << "[MultiDevice]\nCount=3\nProfile1=first.ini\nProfile2=\n"
                                         << "Profile3=..\\other\\third.ini\n";
  EXPECT_TRUE(driverrecord::ProfilesInUse(ini));
  EXPECT_EQ(driverrecord::ProfileIni(ini, 0), platform::Utf8ToWide((folder / "first.ini").string()));
  EXPECT_EQ(driverrecord::ProfileIni(ini, 1), ini);  // empty: the driver INI itself
  EXPECT_EQ(driverrecord::ProfileIni(ini, 2), ini);  // a path is no plain name
  EXPECT_EQ(driverrecord::ProfileIni(ini, 7), ini);  // no such key
  // The key number is the index plus one, which does not fit an int for this value, yet the answer
  // must still be the driver INI.
  EXPECT_EQ(driverrecord::ProfileIni(ini, 0x7FFFFFFF), ini);
  EXPECT_EQ(driverrecord::ProfileIni(ini, -1), ini);
  std::ofstream(folder / "qx71xprt.ini") << "[MultiDevice]\nCount=0\n";
  EXPECT_FALSE(driverrecord::ProfilesInUse(ini));
  // A missing driver INI counts as one without profiles.
  EXPECT_FALSE(driverrecord::ProfilesInUse(platform::Utf8ToWide((folder / "missing.ini").string())));
}

}  // namespace
