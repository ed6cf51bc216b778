/*
 * Reads and writes numbers and strings in the current user's registry, one key per section below
 * the profile's key. Each call opens that key anew, so no value is cached here. Readers answer a
 * missing section or value with the caller's default and so hide the failure, while writers report
 * it as false.
 */
#include "leafwright/app_profile.h"

#include "platform/registry_key.h"

namespace leafwright {

namespace {

std::u16string ProfileSection(const std::u16string& section) { return std::u16string(kProfileKey) + u"\\" + section; }

// The pointer borrows the string's buffer, so it must not outlive `name` or a change to it.
LPCWSTR ValueName(const std::u16string& name) { return reinterpret_cast<LPCWSTR>(name.c_str()); }

}  // namespace

DWORD ProfileInt(const std::u16string& section, const std::u16string& name, DWORD defaultValue) {
  platform::RegistryKey key;
  DWORD value = defaultValue;
  if (key.Open(HKEY_CURRENT_USER, ProfileSection(section)) != ERROR_SUCCESS) return defaultValue;
  if (key.ReadDword(ValueName(name), value) != ERROR_SUCCESS) return defaultValue;
  return value;
}

bool WriteProfileInt(const std::u16string& section, const std::u16string& name, DWORD value) {
  platform::RegistryKey key;
  // The value is written only once the key was obtained; true needs both steps to succeed.
  return key.Create(HKEY_CURRENT_USER, ProfileSection(section), KEY_WRITE) == ERROR_SUCCESS &&
         key.WriteDword(ValueName(name), value) == ERROR_SUCCESS;
}

std::u16string ProfileString(const std::u16string& section, const std::u16string& name,
                             const std::u16string& defaultValue) {
  platform::RegistryKey key;
  std::u16string value;
  if (key.Open(HKEY_CURRENT_USER, ProfileSection(section)) != ERROR_SUCCESS) return defaultValue;
  if (key.ReadString(ValueName(name), value) != ERROR_SUCCESS) return defaultValue;
  return value;
}

bool WriteProfileString(const std::u16string& section, const std::u16string& name, const std::u16string& value) {
  platform::RegistryKey key;
  return key.Create(HKEY_CURRENT_USER, ProfileSection(section), KEY_WRITE) == ERROR_SUCCESS &&
         key.WriteString(ValueName(name), value) == ERROR_SUCCESS;
}

}  // namespace leafwright
