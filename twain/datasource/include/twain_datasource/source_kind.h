#pragma once

// What differs between the two data sources that link this library. Each module defines
// kSourceKind once.
#include <string>
#include <string_view>

#include "twain_datasource/scan_box.h"

namespace tavds {

enum class Transport { Usb, Network };

struct SourceKind {
  Transport transport;
  std::string_view settingsKeyPattern;  // DataSourceSettingsKey, %s = RegKey
  // The device the source dialog holds open while it lives (the USB source's Still Image device).
  bool (*openDevice)() = nullptr;
  void (*releaseDevice)() = nullptr;
  // The source's way to the scan box for the browser's commands.
  BoxTransport& (*boxTransport)() = nullptr;
  // The network source's Scanner Settings dialog (owned by `owner`, none: a window of its own);
  // true when OK stored a device. The scan box page shows "Sele&ct MFP ..." only with it, and
  // lists the root again after each OK while the listing fails.
  bool (*askDeviceSettings)(HWND owner) = nullptr;
  // The network source's device address, the root node's name unless the scan box names it.
  std::string (*deviceAddress)() = nullptr;
};

extern const SourceKind kSourceKind;

}  // namespace tavds
