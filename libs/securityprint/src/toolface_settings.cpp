#include "toolface_settings.h"

#include <optional>

#include "platform/registry.h"

namespace toolface {
namespace {

std::optional<DWORD> ReadDword(HKEY key, const char16_t* name) {
  DWORD type = 0, value = 0, size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    return std::nullopt;
  return value;
}

}  // namespace

ToolfaceSettings ReadToolfaceSettings() {
  ToolfaceSettings settings;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pellan\\Toolface", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return settings;
  if (auto port = ReadDword(key, u"RawPort"); port && *port > 0 && *port <= 65535)
    settings.rawPort = static_cast<std::uint16_t>(*port);
  if (auto wait = ReadDword(key, u"WaitTimeout")) settings.waitTimeout = std::chrono::milliseconds(*wait);
  if (auto poll = ReadDword(key, u"PollInterval"); poll && *poll > 0)
    settings.pollInterval = std::chrono::milliseconds(*poll);
  if (auto send = ReadDword(key, u"SendTimeout"); send && *send > 0 && *send < 86400)
    settings.sendTimeoutSeconds = static_cast<int>(*send);
  RegCloseKey(key);
  return settings;
}

}  // namespace toolface
