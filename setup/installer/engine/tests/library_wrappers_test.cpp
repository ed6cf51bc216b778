// The installer's wrappers of the suite libraries, on the landed libraries copied under the file
// prefix "qel" into a media folder, with what they load at run time beside them.
#include "rollout/library_wrappers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devicesim_testing/discovered_devices.h"
#include "devicesim_testing/simulator_fixture.h"
#include "findhawk_testing/findhawk_testing.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// The media folder of the libraries.
class Media {
 public:
  Media() {
    utility_ = platform_testing::CurrentRoot() / "media" / "Utility";
    fs::create_directories(utility_);
    const fs::path bin = platform_testing::BinaryFolder();
    // The libraries under the prefix, the search agent under its library's name, the suite
    // libraries they link and those they load by name at run time.
    for (const auto& [from, to] :
         {std::pair{"Toolface.so", "qelptool.so"}, std::pair{"tavfhawk.so", "qelfhawk.so"},
          std::pair{"tavfhawk", "qelfhawk"}, std::pair{"tavugate.so", "qelugate.so"},
          std::pair{"platform.so", "platform.so"}, std::pair{"platform_gui.so", "platform_gui.so"},
          std::pair{"tavcodec.so", "tavcodec.so"}, std::pair{"tavcodec.ini", "tavcodec.ini"},
          std::pair{"tavxwire.so", "tavxwire.so"}, std::pair{"rollout_stub_suite_library.so", "stub.so"},
          std::pair{"rollout_stub_suite_library.so", "refuse.so"}})
      fs::copy_file(bin / from, utility_ / to);
  }

  // The media path of a file named as the installer names it.
  std::u16string Path(const std::string& windowsName) const {
    return platform::Utf8ToWide((utility_ / windowsName).string());
  }

  fs::path utility_;
};

class LibraryWrappersTest : public ::testing::Test, protected Media {};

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

// Passwords stored through the authentication library after the device accepted the login: 28
// characters (the monitor's limit), 29 and 32 (the most the library and its codec store).
class StoredPasswordTest : public devicesim::testing::SimulatorFixture, protected Media {
 protected:
  static constexpr const char16_t* kQueue = u"Office MFP";
  static std::u16string Password(std::size_t length) {
    std::u16string password;
    for (std::size_t i = 0; i < length; ++i) password += static_cast<char16_t>(u'a' + i % 26);
    return password;
  }

  void Configure(devicesim::Simulator& simulator) override {
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      for (std::size_t length : {28, 29, 32}) {
        const std::u16string password = Password(length);
        state.users.push_back({"user" + std::to_string(length), std::string(password.begin(), password.end()),
                               "User " + std::to_string(length), "Staff"});
      }
    });
  }

  void SetUp() override {
    SimulatorFixture::SetUp();
    ASSERT_EQ(platform_testing::AddStandardTcpPort(u"IP_127.0.0.1", u"127.0.0.1"), 0u);
    std::u16string env = u"Windows x64", path = u"drv.so", data = u"drv.ini", config = u"ui.so", driver = u"Test";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driver.data();
    info.pEnvironment = env.data();
    info.pDriverPath = path.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
    std::u16string name = kQueue, port = u"IP_127.0.0.1";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = name.data();
    printer.pPortName = port.data();
    printer.pDriverName = driver.data();
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(handle, nullptr);
    const std::u16string guid = u"{6B29FC40-CA47-1067-B31D-00DD010662DA}";
    ASSERT_EQ(SetPrinterDataW(handle, u"PrinterGUID", REG_SZ, reinterpret_cast<const BYTE*>(guid.c_str()),
                              static_cast<DWORD>((guid.size() + 1) * 2)),
              0u);
    ClosePrinter(handle);
    ASSERT_EQ(authentication_.Load(Path("qelugate.dll").c_str()), S_OK);
  }

  void TearDown() override {
    authentication_.Unload();
    SimulatorFixture::TearDown();
  }

  AuthenticationLibrary authentication_;
};

TEST_F(StoredPasswordTest, ComeBackWhole) {
  for (std::size_t length : {28, 29, 32}) {
    SCOPED_TRACE(length);
    const std::u16string user = u"user" + platform::Utf8ToWide(std::to_string(length));
    AuthenticationUserInfoW info{};
    std::copy(user.begin(), user.end(), info.UserName);
    ASSERT_TRUE(
        authentication_.Table().SetAuthenticationUserInfo(kQueue, HttpPort(), FALSE, &info, Password(length).c_str()))
        << std::hex << GetLastError();
    std::u16string password;
    ASSERT_TRUE(authentication_.GetUserPassword(kQueue, nullptr, password));
    EXPECT_EQ(password, Password(length));
    ASSERT_TRUE(authentication_.GetUserPassword(kQueue, user.c_str(), password));
    EXPECT_EQ(password, Password(length));
  }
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
