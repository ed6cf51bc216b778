/*
 * Gives tests a simulator whose USB channel is a socket, registered as a Still Image device. The
 * fixture's options choose the socket path, its Configure loads the sample scan box, and its SetUp
 * registers the channel once the simulator has started.
 */
#include "devicesim_testing/usb_channel.h"

#include <gtest/gtest.h>

#include "devicesim_testing/sample_scan_box.h"
#include "platform/sti.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace devicesim::testing {

std::string UsbSocketPath() { return (platform_testing::CurrentRoot() / "usb.sock").string(); }

std::vector<LoggedRequest> UsbEntries(const RequestLog& log, std::string_view method) {
  std::vector<LoggedRequest> found;
  for (auto& entry : log.Entries())
    if (entry.scheme == "usb" && entry.method == method) found.push_back(std::move(entry));
  return found;
}

std::u16string RegisterUsbDevice(Simulator& simulator, std::u16string_view description) {
  const std::u16string name = platform::RegisterStillImageDevice(description, kUsbMatchingDeviceId,
                                                                 platform::Utf8ToWide(simulator.Usb().Path()));
  // An empty name means that the registration failed, and GetLastError then tells the reason.
  EXPECT_FALSE(name.empty()) << GetLastError();
  return name;
}

SimulatorOptions UsbSimulatorFixture::Options() const {
  SimulatorOptions options;
  options.usbSocketPath = UsbSocketPath();
  return options;
}

void UsbSimulatorFixture::Configure(Simulator& simulator) {
  simulator.GetDevice().Update([](DeviceState& state) { state.scanBox = SampleScanBox(); });
}

void UsbSimulatorFixture::SetUp() {
  // The base SetUp must come first, because it creates the simulator whose socket path the
  // registration reads.
  SimulatorFixture::SetUp();
  deviceName_ = RegisterUsbDevice(Sim());
}

}  // namespace devicesim::testing
