#pragma once

// The simulator's USB channel in a test: its socket in the test's platform root, registered as a
// Still Image device the way the device's installer registers it.
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/simulator.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim::testing {

inline constexpr std::u16string_view kUsbDeviceDescription = u"Tervane Simulated MFP";

// A socket path for SimulatorOptions::usbSocketPath.
std::string UsbSocketPath();

// The log's entries of the USB channel with that method ("OPEN", "ESCAPE", "WRITE" ...).
std::vector<LoggedRequest> UsbEntries(const RequestLog& log, std::string_view method);

// Registers the running simulator's channel: the device's internal name.
std::u16string RegisterUsbDevice(Simulator& simulator, std::u16string_view description = kUsbDeviceDescription);

// The simulator with the sample scan box and its USB channel, registered before each test.
class UsbSimulatorFixture : public SimulatorFixture {
 protected:
  SimulatorOptions Options() const override;
  void Configure(Simulator& simulator) override;
  void SetUp() override;

  std::u16string deviceName_;  // the registered device's internal name
};

}  // namespace devicesim::testing
