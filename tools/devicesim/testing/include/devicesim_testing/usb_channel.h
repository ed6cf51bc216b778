#pragma once

// The simulator's USB channel in a test: its socket in the test's platform root, registered as a
// Still Image device the way the device's installer registers it.
#include <string>
#include <string_view>

#include "devicesim/simulator.h"

namespace devicesim::testing {

inline constexpr std::u16string_view kUsbDeviceDescription = u"Tervane Simulated MFP";

// A socket path for SimulatorOptions::usbSocketPath.
std::string UsbSocketPath();

// Registers the running simulator's channel: the device's internal name.
std::u16string RegisterUsbDevice(Simulator& simulator, std::u16string_view description = kUsbDeviceDescription);

}  // namespace devicesim::testing
