#pragma once

// A USB device plugged in and out, as plug and play sets it up on Windows. The device's functions
// are named by their hardware identifiers: a printer function ("USBPRINT\...") and an imaging
// function ("USB\VID_..."). Plugging in finds each function's model in the INF store (the INFs of
// class Printer and Image, platform/inf_store.h), installs the printer model's driver as printui
// /ia does from the package the INF was stored from, adds a printer named after the model on port
// "USB001" (kept when an earlier plug-in left it), and makes a driver instance of the printer
// class and a Still Image device of the imaging class (platform/device_class.h), each with the
// model as "DriverDesc" and the identifier in lower case as "MatchingDeviceId". Unplugging removes
// the instances; the printer and its driver stay, as on Windows. The port names no device here:
// a job on it answers ERROR_NOT_READY.
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/types.h"

// Unplugging a device that is not plugged in.
inline constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

namespace platform {

inline constexpr std::u16string_view kUsbPrinterPort = u"USB001";

struct UsbDevice {
  std::u16string printerId;    // empty for a device without a printer function
  std::u16string imagingId;    // empty for a device without an imaging function
  std::u16string channelPath;  // the imaging function's Still Image channel (a socket)
};

// What plugging in made: the internal names "<class>\NNNN" of the instances, and the printer.
struct PluggedUsbDevice {
  std::u16string printerName;
  std::u16string printerInstance;
  std::u16string imagingInstance;
};

// 0 or the Windows error: ERROR_INVALID_PARAMETER without an identifier, ERROR_ALREADY_EXISTS when
// an instance of a function is there already, ERROR_NOT_FOUND when no stored INF of the function's
// class names its identifier (nothing is changed then), else the installation's or the registry's
// error (no instance is left then).
PLATFORM_API DWORD PlugInUsbDevice(const UsbDevice& device, PluggedUsbDevice& plugged);

// Removes the instances of both classes whose "MatchingDeviceId" is one of the device's
// identifiers (without case): 0, ERROR_DEVICE_NOT_CONNECTED when there is none, or the registry's
// error.
PLATFORM_API DWORD UnplugUsbDevice(const UsbDevice& device);

}  // namespace platform
