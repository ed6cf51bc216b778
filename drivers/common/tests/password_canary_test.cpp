// A canary password stored for the device user in the authentication library's per-user store:
// a reader fills it into its in-process record, and nothing that passed the scrub (printer data
// written, the queue's default DEVMODE, a job DEVMODE handed out) holds it anywhere under the
// platform root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "devicesim_testing/simulator_fixture.h"
#include "driverrecord/settings.h"
#include "driverrecord/stored_records.h"
#include "driverrecord/ugate_binding.h"
#include "platform/driver_file.h"
#include "platform/module.h"
#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "regist_user.h"
#include "driverrecord_testing/record_queue.h"
#include "tavugate/tavugate.h"

using namespace driverrecord;

namespace {

constexpr const char16_t* kQueue = u"Canary Queue";
constexpr const char16_t* kCanary = u"Canary-7fQ2zX";

class PasswordCanaryTest : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      state.users = {{"dave", "Canary-7fQ2zX", "Dave D", "Ops"}};
    });
  }

  void SetUp() override {
    SimulatorFixture::SetUp();
    ASSERT_EQ(platform_testing::AddStandardTcpPort(u"IP_127.0.0.1", u"127.0.0.1"), 0u);

    printer_ = driverrecord_testing::AddRecordQueue(kQueue, u"IP_127.0.0.1");
    ASSERT_NE(printer_, nullptr);
    const std::u16string guid = u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    ASSERT_EQ(SetPrinterDataW(printer_, kPrinterGuidValue, REG_SZ, reinterpret_cast<const BYTE*>(guid.c_str()),
                              static_cast<DWORD>((guid.size() + 1) * 2)),
              0u);

    ugate_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "tavugate.dll");
    ASSERT_TRUE(ugate_);
    AuthenticationUserInfoW user{};
    std::memcpy(user.UserName, u"dave", 8);
    std::memcpy(user.DisplayName, u"Dave D", 12);
    ASSERT_TRUE(ugate_.Bind<PFN_SetAuthenticationUserInfoW>("SetAuthenticationUserInfoW")(kQueue, HttpPort(), 0, &user,
                                                                                          kCanary))
        << std::hex << GetLastError();
  }

  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    ugate_ = {};
    SimulatorFixture::TearDown();
  }

  // What a reader does: the user record and the password from the authentication library.
  void FillUser(AuthUserInfo& info) {
    ASSERT_TRUE(ugate_.Bind<PFN_GetAuthenticationUserInfoW>("GetAuthenticationUserInfoW")(kQueue, &info.User));
    DWORD needed = 0;
    ASSERT_TRUE(ugate_.Bind<PFN_GetUserPasswordW>("GetUserPasswordW")(kQueue, info.User.UserName, info.Password,
                                                                      sizeof info.Password, &needed));
  }

  // Every file under the root that holds the canary, as UTF-16 or UTF-8.
  static std::string FilesHoldingCanary() {
    const std::u16string wide = kCanary;
    const std::string narrow(wide.begin(), wide.end());
    const std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    std::string found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform_testing::CurrentRoot())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (content.find(wideBytes) != std::string::npos || content.find(narrow) != std::string::npos)
        found += entry.path().string() + " ";
    }
    return found;
  }

  HANDLE printer_ = nullptr;
  platform::Library ugate_;
};

TEST_F(PasswordCanaryTest, NothingThatPassedTheScrubHoldsThePassword) {
  ASSERT_EQ(FilesHoldingCanary(), "");  // the store keeps it scrambled only

  PrinterData record;
  InitDefaultPrinterData(record, u"missing.ini", true);
  FillUser(record.AuthUserInfo);
  ASSERT_EQ(std::u16string(record.AuthUserInfo.Password), kCanary);  // in-process copies keep it

  // Printer data written.
  PrinterData outgoing = record;
  ScrubPassword(outgoing);
  const DWORD size = sizeof outgoing;
  ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4), 0u);
  ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterData", REG_BINARY, reinterpret_cast<const BYTE*>(&outgoing), size), 0u);

  // The queue's default DEVMODE, scrubbed as a DEVMODE seen through its public part.
  auto devmode = std::make_unique<DriverDevmode>();
  std::memset(devmode.get(), 0, sizeof *devmode);
  CopyGroupsToDevmode(record, *devmode);
  FillPublicDevmode(devmode.get(), PublicChoices{});
  ASSERT_EQ(std::u16string(devmode->Private.AuthUserInfo.Password), kCanary);
  ASSERT_EQ(ScrubPassword(&devmode->Public), TRUE);
  PRINTER_INFO_2W info{};
  std::u16string name = kQueue;
  info.pPrinterName = name.data();
  std::u16string portName = u"IP_127.0.0.1", driver = driverrecord_testing::kDriverName;
  info.pPortName = portName.data();
  info.pDriverName = driver.data();
  info.pDevMode = &devmode->Public;
  ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();

  // A job DEVMODE handed out by a fax build.
  auto faxDevmode = std::make_unique<fax::DriverDevmode>();
  std::memset(faxDevmode.get(), 0, sizeof *faxDevmode);
  fax::PrinterData faxRecord;
  InitDefaultPrinterData(faxRecord, true);
  std::memcpy(&faxRecord.AuthUserInfo, &record.AuthUserInfo, sizeof faxRecord.AuthUserInfo);
  CopyGroupsToDevmode(faxRecord, *faxDevmode);
  ScrubPassword(*faxDevmode);
  std::ofstream(platform_testing::CurrentRoot() / "job.devmode", std::ios::binary)
      .write(reinterpret_cast<const char*>(faxDevmode.get()), sizeof *faxDevmode);

  EXPECT_EQ(FilesHoldingCanary(), "");
  // What was written is the record without its password, and the reader fills it again.
  PrinterData read;
  ASSERT_TRUE(ReadStoredPrinterData(printer_, read));
  EXPECT_EQ(read.AuthUserInfo.Password[0], 0);
  EXPECT_EQ(std::u16string(read.AuthUserInfo.User.UserName), u"dave");
  FillUser(read.AuthUserInfo);
  EXPECT_EQ(std::u16string(read.AuthUserInfo.Password), kCanary);
  // The in-process record still holds it.
  EXPECT_EQ(std::u16string(record.AuthUserInfo.Password), kCanary);
}

// The drivers' binding of the library: the device user and its password, the password alone for a
// block that names the user, and the verdict with and without the queue's device profile.
TEST_F(PasswordCanaryTest, TheBindingReadsTheDeviceUserAndAsksForTheQueue) {
  AuthUserInfo info{};
  ASSERT_TRUE(GetAuthUserInfo(kQueue, info));
  EXPECT_EQ(std::u16string(info.User.UserName), u"dave");
  EXPECT_EQ(std::u16string(info.Password), kCanary);
  std::memset(info.Password, 0, sizeof info.Password);
  FillPassword(kQueue, info);
  EXPECT_EQ(std::u16string(info.Password), kCanary);
  AuthUserInfo nobody{};
  FillPassword(kQueue, nobody);  // no user named: nothing asked
  EXPECT_EQ(nobody.Password[0], 0);
  AuthUserInfo untouched{};
  untouched.SecurePrint = 5;
  EXPECT_FALSE(GetAuthUserInfo(u"No Such Queue", untouched));
  EXPECT_EQ(untouched.SecurePrint, 5);
  EXPECT_FALSE(GetAuthUserInfo(u"", untouched));

  const std::filesystem::path folder = platform_testing::CurrentRoot();
  std::ofstream(folder / "driver.ini") << "[MultiDevice]\nCount=1\nProfile1=profile.ini\n";
  std::ofstream(folder / "profile.ini") << "[Function]\nProtocol=0\n";
  const std::u16string ini = platform::Utf8ToWide((folder / "driver.ini").string());
  EXPECT_TRUE(IsAuthSupportedPrinter(kQueue, ini));  // no profile: the plain question
  const DWORD index = 0;
  ASSERT_EQ(SetPrinterDataW(printer_, u"ProfileIndex", REG_DWORD, reinterpret_cast<const BYTE*>(&index), 4), 0u);
  EXPECT_FALSE(IsAuthSupportedPrinter(kQueue, ini));  // the profile's protocols: none
  std::ofstream(folder / "profile.ini") << "[Function]\nProtocol=7\n";
  EXPECT_TRUE(IsAuthSupportedPrinter(kQueue, ini));
  EXPECT_FALSE(IsAuthSupportedPrinter(u"", ini));
}

}  // namespace

namespace {

// The interface DLL (the queue's configuration module) reads the device user with its password
// into the DEVMODEs it hands out and the record it stores: none of them holds the password.
TEST_F(PasswordCanaryTest, TheConfigurationModuleHandsOutNoPassword) {
  std::u16string name = kQueue;
  std::vector<BYTE> handedOut(sizeof(DriverDevmode));
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW*>(handedOut.data()), nullptr,
                                DM_OUT_BUFFER),
            1)
      << GetLastError();
  const auto* devmode = reinterpret_cast<const DriverDevmode*>(handedOut.data());
  EXPECT_EQ(std::u16string(devmode->Private.AuthUserInfo.User.UserName), u"dave");
  EXPECT_EQ(devmode->Private.AuthUserInfo.Password[0], 0);
  std::ofstream(platform_testing::CurrentRoot() / "document.devmode", std::ios::binary)
      .write(reinterpret_cast<const char*>(handedOut.data()), static_cast<std::streamsize>(handedOut.size()));

  // The queue's default DEVMODE (the module's driver default) and its record written again by a
  // second INITIALIZE, which reads the record with the device user's password.
  DWORD needed = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed));
  ASSERT_NE(reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode, nullptr);
  const platform::DriverFile module = platform::DriverFile::ConfigurationOf(printer_);
  ASSERT_TRUE(module);
  ASSERT_TRUE(module.Bind<PFN_DrvPrinterEvent>("DrvPrinterEvent")(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  PrinterData stored;
  ASSERT_TRUE(ReadStoredPrinterData(printer_, stored));
  EXPECT_EQ(stored.AuthUserInfo.Password[0], 0);

  EXPECT_EQ(FilesHoldingCanary(), "");
}

// The users registered by port: an earlier writer left a password in clear in another port's
// entry; registering the queue's user leaves no password in the value, and the DEVMODE handed out
// names the registered user without one.
TEST_F(PasswordCanaryTest, RegisteredUsersHoldNoPassword) {
  qx71xpui::RegistUserInfoHeader header{};
  std::memcpy(header.Magic, qx71xpui::kRegistUserInfoMagic, 4);
  header.HeaderSize = sizeof header;
  header.TotalSize = sizeof header + sizeof(qx71xpui::RegistUserInfoEntry);
  header.Count = 1;
  qx71xpui::RegistUserInfoEntry earlier{};
  earlier.EntrySize = sizeof earlier;
  std::memcpy(earlier.Key, u"LPT1:", 12);
  std::memcpy(earlier.Password, kCanary, std::char_traits<char16_t>::length(kCanary) * 2);
  std::memcpy(earlier.User.UserName, u"dave", 8);
  std::vector<BYTE> bytes(header.TotalSize);
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, &earlier, sizeof earlier);
  ASSERT_EQ(SetPrinterDataW(printer_, kRegistUserInfoValue, REG_BINARY, bytes.data(), DWORD(bytes.size())), 0u);

  AuthenticationUserInfoW user{};
  std::memcpy(user.UserName, u"dave", 8);
  ASSERT_TRUE(qx71xpui::RegisterUserInfo(kQueue, user));
  std::u16string name = kQueue;
  std::vector<BYTE> handedOut(sizeof(DriverDevmode));
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name.data(), reinterpret_cast<DEVMODEW*>(handedOut.data()), nullptr,
                                DM_OUT_BUFFER),
            1);
  const auto* devmode = reinterpret_cast<const DriverDevmode*>(handedOut.data());
  EXPECT_EQ(std::u16string(devmode->Private.AuthUserInfo.User.UserName), u"dave");
  EXPECT_EQ(devmode->Private.AuthUserInfo.Password[0], 0);
  // The value itself (the registry's log still holds what this test planted).
  DWORD type = 0, size = 0;
  GetPrinterDataW(printer_, kRegistUserInfoValue, &type, nullptr, 0, &size);
  std::vector<BYTE> stored(size);
  ASSERT_EQ(GetPrinterDataW(printer_, kRegistUserInfoValue, &type, stored.data(), size, &size), 0u);
  ASSERT_EQ(stored.size(), sizeof header + 2 * sizeof earlier);  // both ports kept
  const std::u16string_view canary = kCanary;
  const auto* canaryBytes = reinterpret_cast<const BYTE*>(canary.data());
  EXPECT_EQ(std::search(stored.begin(), stored.end(), canaryBytes, canaryBytes + canary.size() * 2), stored.end());
}

}  // namespace
