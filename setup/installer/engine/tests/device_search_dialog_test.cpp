// The device search wrapper's dialog road on the landed library copied under the media's file
// prefix: the search finds simulated devices on loopback only, the library's dialog lists them
// offscreen, and the device the user picks comes back as an address and HTTP port. One search of
// its process: the library keeps the first root's settings file for the whole process.
#include <QString>
#include <gtest/gtest.h>

#include <filesystem>

#include "devicesim_testing/discovered_devices.h"
#include "findhawk_testing/findhawk_testing.h"
#include "gui_testing/gui_testing.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "rollout/library_wrappers.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

TEST(DeviceSearchDialogTest, TheChosenDeviceGivesAddressAndPort) {
  const fs::path utility = platform_testing::CurrentRoot() / "media" / "Utility";
  fs::create_directories(utility);
  const fs::path bin = platform_testing::BinaryFolder();
  for (const auto& [from, to] :
       {std::pair{"tavfhawk.so", "qelfhawk.so"}, std::pair{"tavfhawk", "qelfhawk"},
        std::pair{"platform.so", "platform.so"}, std::pair{"platform_gui.so", "platform_gui.so"}})
    fs::copy_file(bin / from, utility / to);

  devicesim::testing::DiscoveredDevices devices({{"Accounting", "5.01", "ACCT"}, {"Warehouse", "5.02", "WH"}});
  findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices.AddressList());
  findhawk_testing::SetIniValue(u"Application", u"SendPort", std::to_string(devices.SearchPort()));
  DeviceSearchLibrary search;
  ASSERT_EQ(search.Load(platform::Utf8ToWide((utility / "qelfhawk.dll").string()).c_str()), S_OK);
  UINT count = 0;
  ASSERT_NE(search.SearchDetected(nullptr, count), nullptr);
  ASSERT_EQ(count, 2u);

  QString shownAddress;
  gui_testing::ChooseSearchedDevice(1, &shownAddress);
  DWORD address = 0xC0A8010A;  // 192.168.1.10
  WORD port = 80;
  ASSERT_TRUE(search.SearchWithDialog(nullptr, address, port));
  EXPECT_EQ(address, 0x7F000003u);  // 127.0.0.3
  EXPECT_EQ(port, devices.Sim(1).HttpPort());
  EXPECT_EQ(shownAddress, "192.168.1.10");  // the current address, "%d.%d.%d.%d" from its bytes
}

}  // namespace
}  // namespace rollout
