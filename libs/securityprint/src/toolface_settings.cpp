/*
 * Reads the test's settings from one registry key on top of built-in defaults. Each value is
 * checked by itself, so one that is missing or out of range keeps its default and leaves the
 * others alone.
 */
#include "toolface_settings.h"

#include "platform/registry_key.h"

namespace toolface {

ToolfaceSettings ReadToolfaceSettings() {
  ToolfaceSettings settings;
  platform::RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pellan\\Toolface") != ERROR_SUCCESS) return settings;
  DWORD port = 0, wait = 0, poll = 0, send = 0;
  // A port of 70000, for instance, leaves 9100 in place.
  if (key.ReadDword(u"RawPort", port) == ERROR_SUCCESS && port > 0 && port <= 65535)
    settings.rawPort = static_cast<std::uint16_t>(port);
  if (key.ReadDword(u"WaitTimeout", wait) == ERROR_SUCCESS) settings.waitTimeout = std::chrono::milliseconds(wait);
  // Zero is refused, because the polling loops would then spin without a pause.
  if (key.ReadDword(u"PollInterval", poll) == ERROR_SUCCESS && poll > 0)
    settings.pollInterval = std::chrono::milliseconds(poll);
  if (key.ReadDword(u"SendTimeout", send) == ERROR_SUCCESS && send > 0 && send < 86400)
    settings.sendTimeoutSeconds = static_cast<int>(send);
  return settings;
}

}  // namespace toolface
