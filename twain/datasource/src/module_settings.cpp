/*
 * Reads the module's settings from a profile file beside the module and keeps the box browser's
 * choices in the user's registry. The profile also supplies the product key that completes the
 * registry paths, so without it no registry setting is read or written. Stored choices are checked
 * on every load and bad ones replaced.
 */
#include "twain_datasource/module_settings.h"

#include <cstring>

#include "platform/format.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "twain_datasource/source_kind.h"

namespace tavds {
namespace {

constexpr char kSection[] = "TWAIN";
constexpr LPCWSTR kSbModeValue = u"SB Mode";

}  // namespace

// The module's own path with the extension changed to msf. Empty when the module path is unknown
// or the result reaches MAX_PATH characters, and callers must test for that.
std::filesystem::path ModuleSettingsPath() {
  std::filesystem::path path = platform::CurrentModulePath();
  if (path.empty()) return {};
  path.replace_extension("msf");
  if (path.native().size() >= MAX_PATH) return {};
  return path;
}

int ReadSettingInt(const char* key, int defaultValue) {
  const auto path = ModuleSettingsPath();
  // Without a settings path the result is 0, not defaultValue; the default covers only a key
  // missing from the profile.
  if (path.empty()) return 0;
  return static_cast<int>(GetPrivateProfileIntA(kSection, key, defaultValue, path.c_str()));
}

std::string ReadSettingText(const char* key, std::string_view defaultValue) {
  const auto path = ModuleSettingsPath();
  if (path.empty()) return {};
  char buffer[1024];
  const std::string fallback(defaultValue);
  GetPrivateProfileStringA(kSection, key, fallback.c_str(), buffer, sizeof buffer, path.c_str());
  return buffer;
}

std::string DriverName() { return ReadSettingText("DriverName"); }

// Puts the profile's RegKey in place of the first "%s": with RegKey "ABC", "SOFTWARE\\%s\\Common"
// becomes "SOFTWARE\\ABC\\Common". The pattern must contain "%s", or replace throws
// std::out_of_range.
std::optional<std::u16string> ProductRegistryPath(std::string_view pattern) {
  const std::string regKey = ReadSettingText("RegKey");
  if (regKey.empty()) return std::nullopt;
  std::string path(pattern);
  path.replace(path.find("%s"), 2, regKey);
  return platform::AnsiToWide(path);
}

BoxBrowserSettings DefaultBoxBrowserSettings() {
  return BoxBrowserSettings{{kResolutionNoChange, kPageCurrent, kPixelNoChange, 1, 0, 0, 0, 0, 0}};
}

BoxBrowserSettings LoadBoxBrowserSettings() {
  const BoxBrowserSettings defaults = DefaultBoxBrowserSettings();
  BoxBrowserSettings settings = defaults;
  if (const auto path = ProductRegistryPath(kSourceKind.settingsKeyPattern)) {
    platform::RegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, *path) == ERROR_SUCCESS) {
      // Read into a separate record, so that a value of the wrong type or size cannot leave the
      // defaults partly overwritten.
      BoxBrowserSettings stored{};
      DWORD type = 0;
      DWORD bytes = sizeof stored;
      if (RegQueryValueExW(key.Get(), kSbModeValue, nullptr, &type, reinterpret_cast<LPBYTE>(&stored), &bytes) ==
              ERROR_SUCCESS &&
          type == REG_BINARY && bytes == sizeof stored)
        settings = stored;
    }
  }
  if (settings.Resolution() < kResolutionNoChange || settings.Resolution() > kResolution400)
    settings.Resolution() = kResolutionNoChange;
  // Colour lies outside the plain range and is accepted only while the profile's Color setting is
  // not 0.
  if (settings.PixelType() < kPixelNoChange ||
      (settings.PixelType() > kPixelGray && (settings.PixelType() != kPixelColor || ReadSettingInt("Color", 1) == 0)))
    settings.PixelType() = defaults.values[2];
  if (settings.PageRange() < kPageCurrent || settings.PageRange() > kPageRange)
    settings.PageRange() = defaults.values[1];
  settings.FixedSize() = settings.FixedSize() == 1 ? 1 : 0;
  return settings;
}

// The record is stored as raw bytes, so its layout is the registry format: after a change of its
// size, loading ignores older values and uses the defaults.
bool SaveBoxBrowserSettings(const BoxBrowserSettings& settings) {
  const auto path = ProductRegistryPath(kSourceKind.settingsKeyPattern);
  if (!path) return false;
  platform::RegistryKey key;
  if (key.Create(HKEY_CURRENT_USER, *path, KEY_ALL_ACCESS) != ERROR_SUCCESS) return false;
  return key.WriteValue(kSbModeValue, REG_BINARY, &settings, sizeof settings) == ERROR_SUCCESS;
}

BoxBrowserSettings DefaultAndLoadBoxBrowserSettings() {
  SaveBoxBrowserSettings(DefaultBoxBrowserSettings());
  return LoadBoxBrowserSettings();
}

}  // namespace tavds
