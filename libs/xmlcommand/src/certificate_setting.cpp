#include "certificate_setting.h"

#include "platform/error.h"
#include "platform/registry.h"

namespace xwire {

bool IgnoreCertificateErrors() {
  platform::HKEY key = nullptr;
  if (platform::RegOpenKeyExA(platform::HKEY_LOCAL_MACHINE, kSettingsKey, 0, platform::KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LONG result =
      platform::RegQueryValueExA(key, kIgnoreCertificateErrors, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  platform::RegCloseKey(key);
  return result == ERROR_SUCCESS && type == platform::REG_DWORD && size == sizeof value && value != 0;
}

}  // namespace xwire
