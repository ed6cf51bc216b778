/*
 * Reads a machine-wide registry value afresh at each call; a missing key or unreadable value
 * counts as false.
 */
#include "certificate_setting.h"

#include "platform/registry_key.h"

namespace xwire {

bool IgnoreCertificateErrors() {
  platform::RegistryKey key;
  DWORD value = 0;
  return key.Open(HKEY_LOCAL_MACHINE, kSettingsKey) == ERROR_SUCCESS &&
         key.ReadDword(kIgnoreCertificateErrors, value) == ERROR_SUCCESS && value != 0;
}

}  // namespace xwire
