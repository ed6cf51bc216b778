#pragma once

// A data source's settings: the read-only `.msf` file beside the module (section "TWAIN", read
// afresh on every call, never cached or written), and the user's choices in the registry under
// the product key that the file's RegKey names.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace tavds {

// The `.msf` path of the module that links this: its own path with the extension "msf"; empty
// when the module path cannot be read or the result does not fit in 260 characters.
std::filesystem::path ModuleSettingsPath();

// GetPrivateProfileInt / GetPrivateProfileString of section "TWAIN". Without a path a number is 0
// and a text empty, whatever the default.
int ReadSettingInt(const char* key, int defaultValue);
std::string ReadSettingText(const char* key, std::string_view defaultValue = {});

// TWAIN/DriverName: the product name, caption of every message box.
std::string DriverName();

// `pattern` ("SOFTWARE\\Tervane\\%s\\TWAIN\\Local") with RegKey in place of %s; nothing when
// RegKey is empty (the caller skips the registry).
std::optional<std::u16string> ProductRegistryPath(std::string_view pattern);

// "SB Mode": nine 32-bit values of the box browser's last choices.
struct BoxBrowserSettings {
  std::array<DWORD, 9> values;

  DWORD& Resolution() { return values[0]; }
  DWORD& PageRange() { return values[1]; }
  DWORD& PixelType() { return values[2]; }
  DWORD& SortColumn() { return values[3]; }
  DWORD& SortOrder() { return values[4]; }
  DWORD& Preview() { return values[5]; }
  DWORD& DeleteAfterDownload() { return values[6]; }
  DWORD& FixedSize() { return values[7]; }
  DWORD& SizeIndex() { return values[8]; }
};
static_assert(sizeof(BoxBrowserSettings) == 36);

// Control ids that the choices store.
inline constexpr DWORD kResolutionNoChange = 1024, kResolution200 = 1025, kResolution300 = 1026, kResolution400 = 1027;
inline constexpr DWORD kPageCurrent = 1019, kPageAll = 1020, kPageRange = 1021;
inline constexpr DWORD kPixelNoChange = 1088, kPixelBw = 1089, kPixelGray = 1090, kPixelColor = 1091;

BoxBrowserSettings DefaultBoxBrowserSettings();

// The stored record under DataSourceSettingsKey with the load rules applied (an unknown
// resolution or page range choice, a pixel type out of range or colour without "Color": the
// default); the defaults when RegKey, the key or the value is missing.
BoxBrowserSettings LoadBoxBrowserSettings();

// Writes the record as it is (the key created when missing); false when nothing was written.
bool SaveBoxBrowserSettings(const BoxBrowserSettings& settings);

// Writes the default record, then loads.
BoxBrowserSettings DefaultAndLoadBoxBrowserSettings();

}  // namespace tavds
