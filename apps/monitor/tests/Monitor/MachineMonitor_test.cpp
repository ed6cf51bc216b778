/*
 * Runs the whole core against the simulated device with a machine monitor cycle of 10 ms and
 * watches the device and user names stored in the entry. One test changes the names on the device,
 * the other makes the device answer with errors.
 */
#include <gtest/gtest.h>

#include "MonitorHost.h"
#include "System/ConfigSnapshot.h"

namespace Watchpost::Monitor::testing {
namespace {

constexpr const char* kMachineSettingsPath = "/cgi-bin/GetMachineSettings.cgi";

class MachineMonitorTest : public MonitorHost {
 protected:
  void SetNames(const std::string& machine, const std::string& display) {
    GetDevice().Update([&](devicesim::DeviceState& state) {
      state.identity.name = machine;
      state.users[0].displayName = display;
    });
  }
  // Both names come from one copy of the entry and must match together; nullopt stands for no
  // name.
  bool WaitForNames(const ID& id, const MonitoredEntry::OptionalText& machine,
                    const MonitoredEntry::OptionalText& display) {
    return Eventually([&] {
      const MonitoredEntry::EntryProperty property = GetEntry(id).GetProperty();
      return property.GetMFP().GetName() == machine && property.GetUser().GetName() == display;
    });
  }
};

TEST_F(MachineMonitorTest, NamesOnTheDeviceShowInTheEntryAtTheNextCycle) {
  // Set before StartCore; SetUp puts the long interval back for the next test.
  ConfigSnapshot::MACHINE_MONITOR_INTERVAL_MS = 10;
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  // Property already stores these names, so this can hold before the first cycle. The change below
  // is what proves a write.
  EXPECT_TRUE(WaitForNames(id, u"Simulated MFP", u"Alice Able"));
  SetNames("Floor 3 MFP", "Alice A. Able");
  EXPECT_TRUE(WaitForNames(id, u"Floor 3 MFP", u"Alice A. Able"));
  // Empty texts on the device end up as absent names, not as empty ones.
  SetNames("", "");
  EXPECT_TRUE(WaitForNames(id, std::nullopt, std::nullopt));
}

TEST_F(MachineMonitorTest, ADeviceThatCannotBeAskedLeavesBothNames) {
  ConfigSnapshot::MACHINE_MONITOR_INTERVAL_MS = 10;
  // In place before the core starts, so no cycle can succeed and overwrite the name.
  Faults().Set(kMachineSettingsPath, devicesim::Fault::WithStatus(503));
  Faults().Set("/cgi-bin/GetUserInfo.cgi", devicesim::Fault::WithStatus(503));
  StartCore();
  MonitoredEntry::EntryProperty property = Property(u"127.0.0.1", HttpPort());
  MonitoredEntry::MFP device = property.GetMFP();
  // Differs from the name the device has, so a write by the monitor would be noticed.
  device.SetName(u"Kept");
  property.SetMFP(device);
  const ID id = AddEntry(property);
  // Several cycles, each asking and failing.
  ASSERT_TRUE(Eventually([&] { return Count(kMachineSettingsPath) >= 3; }));
  const MonitoredEntry::EntryProperty now = GetEntry(id).GetProperty();
  EXPECT_EQ(now.GetMFP().GetName(), u"Kept");
  EXPECT_EQ(now.GetUser().GetName(), u"Alice Able");
}

}  // namespace
}  // namespace Watchpost::Monitor::testing
