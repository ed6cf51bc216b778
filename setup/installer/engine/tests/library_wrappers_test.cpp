// The installer's wrappers of the suite libraries, on the landed libraries copied under the file
// prefix "qel" into a media folder, with what they load at run time beside them.
#include "rollout/library_wrappers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devicesim_testing/discovered_devices.h"
#include "findhawk_testing.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

class LibraryWrappersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utility_ = platform_testing::CurrentRoot() / "media" / "Utility";
    fs::create_directories(utility_);
    const fs::path bin = platform_testing::BinaryFolder();
    // The libraries under the prefix, the search agent under its library's name, the suite
    // libraries they link and those they load by name at run time.
    for (const auto& [from, to] :
         {std::pair{"Toolface.so", "qelptool.so"}, std::pair{"tavfhawk.so", "qelfhawk.so"},
          std::pair{"tavfhawk", "qelfhawk"}, std::pair{"tavugate.so", "qelugate.so"},
          std::pair{"platform.so", "platform.so"}, std::pair{"platform_gui.so", "platform_gui.so"},
          std::pair{"tavcodec.so", "tavcodec.so"}, std::pair{"tavxwire.so", "tavxwire.so"},
          std::pair{"rollout_stub_suite_library.so", "stub.so"},
          std::pair{"rollout_stub_suite_library.so", "refuse.so"}})
      fs::copy_file(bin / from, utility_ / to);
  }

  // The media path of a file named as the installer names it.
  std::u16string Path(const std::string& windowsName) const {
    return platform::Utf8ToWide((utility_ / windowsName).string());
  }

  fs::path utility_;
};

TEST_F(LibraryWrappersTest, EachLoadResult) {
  SecurityPrintLibrary security;
  EXPECT_EQ(security.Load(nullptr), E_POINTER);
  EXPECT_EQ(security.Load(Path("missing.dll").c_str()), E_HANDLE);
  ASSERT_EQ(security.Load(Path("qelptool.dll").c_str()), S_OK);
  EXPECT_NE(security.Module(), nullptr);
  EXPECT_NE(security.TestSecurityPrint(), nullptr);
  EXPECT_EQ(security.Path(), Path("qelptool.dll"));
  // Without its function the library is freed again; the earlier one went before.
  EXPECT_EQ(security.Load(Path("stub.dll").c_str()), E_FAIL);
  EXPECT_EQ(security.Module(), nullptr);
  EXPECT_EQ(security.TestSecurityPrint(), nullptr);
  EXPECT_EQ(security.Path(), u"");

  DeviceSearchLibrary search;
  ASSERT_EQ(search.Load(Path("qelfhawk.dll").c_str()), S_OK);
  // Both search functions but not the one that frees their result: not used at all.
  EXPECT_EQ(search.Load(Path("stub.dll").c_str()), E_FAIL);
  EXPECT_EQ(search.Module(), nullptr);
  UINT count = 7;
  EXPECT_EQ(search.SearchDetected(nullptr, count), nullptr);
  EXPECT_EQ(count, 0u);
  DWORD address = 0x0A000001;
  WORD port = 80;
  EXPECT_FALSE(search.SearchWithDialog(nullptr, address, port));
  EXPECT_EQ(address, 0x0A000001u);

  AuthenticationLibrary authentication;
  ASSERT_EQ(authentication.Load(Path("qelugate.dll").c_str()), S_OK);
  // The whole table of eleven slots, the last one included.
  EXPECT_NE(authentication.Table().GetAuthenticationUserInfo, nullptr);
  EXPECT_NE(authentication.Table().GetUserPassword, nullptr);
  EXPECT_NE(authentication.Table().GetAuthenticationUserOptionFlags, nullptr);
  EXPECT_EQ(authentication.Load(Path("refuse.dll").c_str()), E_FAIL);
  EXPECT_EQ(authentication.Module(), nullptr);
  EXPECT_EQ(authentication.Table().GetUserPassword, nullptr);
  std::u16string password = u"old";
  EXPECT_FALSE(authentication.GetUserPassword(u"Office", nullptr, password));
  EXPECT_EQ(password, u"");
}

TEST_F(LibraryWrappersTest, APasswordLongerThanTheFirstBufferIsReadAgainWhole) {
  AuthenticationLibrary authentication;
  ASSERT_EQ(authentication.Load(Path("stub.dll").c_str()), S_OK);
  std::u16string password;
  ASSERT_TRUE(authentication.GetUserPassword(u"Office", nullptr, password));
  EXPECT_EQ(password, u"0123456789abcdefghijABCDEFGHIJ0123456789");
  ASSERT_TRUE(authentication.GetUserPassword(u"Office", u"stub", password));
  EXPECT_EQ(password.size(), 40u);
  // A read that fails answers false and no password.
  EXPECT_FALSE(authentication.GetUserPassword(u"Office", u"someone else", password));
  EXPECT_EQ(password, u"");
}

// The search runs against simulated devices on loopback only; the library keeps the settings file
// of the first platform root for the whole process, so this is the only search of its process
// (ctest runs each test in a process of its own).
TEST_F(LibraryWrappersTest, ASearchKeepsItsResultUntilTheNextLoad) {
  devicesim::testing::DiscoveredDevices devices({{"Sales MFP", "3.20", "SALES"}, {"Print Room", "3.21", "PRINTROOM"}});
  findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices.AddressList());
  findhawk_testing::SetIniValue(u"Application", u"SendPort", std::to_string(devices.SearchPort()));
  DeviceSearchLibrary search;
  ASSERT_EQ(search.Load(Path("qelfhawk.dll").c_str()), S_OK);
  UINT count = 0;
  const tagFHAMFPADDRW* found = search.SearchDetected(nullptr, count);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(std::u16string(found[0].IPv4), u"127.0.0.2");
  EXPECT_EQ(std::u16string(found[1].MachineName), u"Print Room");
  EXPECT_EQ(found[1].HTTP, devices.Sim(1).HttpPort());

  // Loading again frees the kept result through the library that made it (the leak check sees
  // any result left behind).
  ASSERT_EQ(search.Load(Path("qelfhawk.dll").c_str()), S_OK);
}

}  // namespace
}  // namespace rollout
