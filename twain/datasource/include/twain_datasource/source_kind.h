#pragma once

// What differs between the two data sources that link this library. Each module defines
// kSourceKind once.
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
};

extern const SourceKind kSourceKind;

}  // namespace tavds
