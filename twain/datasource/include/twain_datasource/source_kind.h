#pragma once

// What differs between the two data sources that link this library. Each module defines
// kSourceKind once.
#include <string_view>

namespace tavds {

enum class Transport { Usb, Network };

struct SourceKind {
  Transport transport;
  std::string_view settingsKeyPattern;  // DataSourceSettingsKey, %s = RegKey
  // The device the source dialog holds open while it lives (the USB source's Still Image device).
  bool (*openDevice)() = nullptr;
  void (*releaseDevice)() = nullptr;
};

extern const SourceKind kSourceKind;

}  // namespace tavds
