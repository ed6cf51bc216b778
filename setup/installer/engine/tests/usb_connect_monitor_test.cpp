// The USB page's view of plug and play: driver instances of the printer and imaging classes that
// the test adds and removes as plug and play does.
#include "rollout/usb_connect_monitor.h"

#include <gtest/gtest.h>

#include "platform/device_class.h"
#include "platform/sti.h"

namespace rollout {
namespace {

using Monitor = CUSBConnectMonitor;

// The start of the wait, as the USB page takes it.
void StartWait(Monitor& monitor) {
  monitor.Reset();
  Monitor::FreeSubkeyArrays(monitor.FirstSnapshot());
  for (auto& entry : monitor.FirstSnapshot()) Monitor::EnumClassSubkeys(entry);
}

// One poll: a new snapshot compared with the first.
void Poll(Monitor& monitor) {
  Monitor::FreeSubkeyArrays(monitor.CurrentSnapshot());
  for (auto& entry : monitor.CurrentSnapshot()) Monitor::EnumClassSubkeys(entry);
  monitor.Compare();
}

std::u16string Instance(const std::u16string& internalName) {
  return internalName.substr(internalName.find(u'\\') + 1);
}

TEST(USBConnectMonitorTest, APrinterAndAScannerOfOneDeviceArePrintersFirst) {
  ASSERT_FALSE(platform::RegisterPrinterDevice(u"Older Printer", u"usb\\vid_1111&pid_0001").empty());
  ASSERT_FALSE(platform::RegisterStillImageDevice(u"Older Scanner", u"usb\\vid_1111&pid_0001", u"/none").empty());
  Monitor monitor;
  StartWait(monitor);
  Poll(monitor);
  EXPECT_EQ(monitor.GetAddedCount(), 0u);
  EXPECT_EQ(monitor.GetAddedDeviceDescription(0), u"");

  // The scanner instance is set up first; the order of the answer is still the classes'.
  const std::u16string scanner =
      platform::RegisterStillImageDevice(u"Tervane MF Scanner", u"usb\\vid_2222&pid_0002", u"/none");
  const std::u16string printer = platform::RegisterPrinterDevice(u"Tervane MF Printer", u"usb\\vid_2222&pid_0002");
  ASSERT_FALSE(scanner.empty());
  ASSERT_FALSE(printer.empty());
  Poll(monitor);
  ASSERT_EQ(monitor.GetAddedCount(), 2u);
  std::u16string deviceClass;
  std::u16string subkey;
  ASSERT_TRUE(monitor.GetAddedSubkey(0, deviceClass, subkey));
  EXPECT_EQ(deviceClass, u"{4D36E979-E325-11CE-BFC1-08002BE10318}");
  EXPECT_EQ(subkey, Instance(printer));
  ASSERT_TRUE(monitor.GetAddedSubkey(1, deviceClass, subkey));
  EXPECT_EQ(deviceClass, u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}");
  EXPECT_EQ(subkey, u"0001");
  EXPECT_FALSE(monitor.GetAddedSubkey(2, deviceClass, subkey));
  EXPECT_EQ(monitor.GetAddedDeviceDescription(0), u"Tervane MF Printer");
  EXPECT_EQ(monitor.GetAddedDeviceDescription(1), u"Tervane MF Scanner");
  EXPECT_EQ(monitor.GetAddedDeviceDescription(2), u"");
}

TEST(USBConnectMonitorTest, AnInstanceThatGoesIsRemovedNotAdded) {
  const std::u16string old = platform::RegisterPrinterDevice(u"Switched Off", u"usb\\vid_1111&pid_0001");
  ASSERT_FALSE(platform::RegisterPrinterDevice(u"Kept", u"usb\\vid_1111&pid_0002").empty());
  Monitor monitor;
  StartWait(monitor);
  ASSERT_EQ(platform::RemoveDeviceClassInstance(old), ERROR_SUCCESS);
  Poll(monitor);
  EXPECT_EQ(monitor.GetAddedCount(), 0u);
  ASSERT_EQ(monitor.Removed().size(), 2u);
  EXPECT_EQ(monitor.Removed()[0].subkeys, std::vector<std::u16string>{Instance(old)});
  EXPECT_TRUE(monitor.Removed()[1].subkeys.empty());

  // The number is free again; a device set up there now counts as added.
  ASSERT_EQ(platform::RegisterPrinterDevice(u"Back", u"usb\\vid_1111&pid_0001"), old);
  Poll(monitor);
  EXPECT_EQ(monitor.GetAddedCount(), 0u);
  EXPECT_TRUE(monitor.Removed()[0].subkeys.empty());
}

TEST(USBConnectMonitorTest, ADescriptionOf128CharactersOrMoreIsEmpty) {
  Monitor monitor;
  StartWait(monitor);
  const std::u16string longest(127, u'L');
  platform::RegisterPrinterDevice(longest, u"");
  platform::RegisterPrinterDevice(longest + u"L", u"");
  Poll(monitor);
  ASSERT_EQ(monitor.GetAddedCount(), 2u);
  EXPECT_EQ(monitor.GetAddedDeviceDescription(0), longest);
  EXPECT_EQ(monitor.GetAddedDeviceDescription(1), u"");
}

TEST(USBConnectMonitorTest, EnumeratingAgainKeepsOnlyTheLastNames) {
  Monitor::REGISTRY_STRING entry{std::u16string(WatchedDeviceClasses[0]), {u"stale"}};
  // No class key yet: the entry keeps what it had.
  Monitor::EnumClassSubkeys(entry);
  EXPECT_EQ(entry.subkeys, std::vector<std::u16string>{u"stale"});

  platform::RegisterPrinterDevice(u"A", u"");
  Monitor::EnumClassSubkeys(entry);
  EXPECT_EQ(entry.subkeys, std::vector<std::u16string>{u"0000"});
  platform::RegisterPrinterDevice(u"B", u"");
  Monitor::EnumClassSubkeys(entry);
  EXPECT_EQ(entry.subkeys, (std::vector<std::u16string>{u"0000", u"0001"}));

  // An entry without a class text is left alone.
  Monitor::REGISTRY_STRING empty{u"", {u"x"}};
  Monitor::EnumClassSubkeys(empty);
  EXPECT_EQ(empty.subkeys, std::vector<std::u16string>{u"x"});
}

}  // namespace
}  // namespace rollout
