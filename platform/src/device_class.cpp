/*
 * Registers devices in the registry as numbered subkeys of a class key and removes them again. The
 * printer entry point passes its class to the general creator and drops the key object. The name
 * returned, class plus number, is what removal takes to find the subkey.
 */
#include "platform/device_class.h"

#include "platform/error.h"

namespace platform {

std::u16string CreateDeviceClassInstance(std::u16string_view deviceClass, std::u16string_view description,
                                         std::u16string_view matchingDeviceId, RegistryKey& key) {
  for (int number = 0; number < 10000; ++number) {
    // Adding 10000 and dropping the first digit pads to four places: 7 becomes 10007, then "0007".
    const std::string digits = std::to_string(10000 + number).substr(1);
    std::u16string name(deviceClass);
    name += u'\\';
    name.append(digits.begin(), digits.end());
    const std::u16string path = std::u16string(kDeviceClassKey) + u'\\' + name;
    RegistryKey existing;
    if (existing.Open(HKEY_LOCAL_MACHINE, path, KEY_READ) == ERROR_SUCCESS) continue;
    LONG status = key.Create(HKEY_LOCAL_MACHINE, path, KEY_WRITE);
    if (status == ERROR_SUCCESS) status = key.WriteString(u"DriverDesc", description);
    if (status == ERROR_SUCCESS) status = key.WriteString(u"MatchingDeviceId", matchingDeviceId);
    if (status != ERROR_SUCCESS) {
      // A failed value write hands the caller a closed key and an empty name, with the status as
      // last error.
      key.Close();
      SetLastError(static_cast<DWORD>(status));
      return {};
    }
    return name;
  }
  // Reached only when all 10000 numbers, 0000 to 9999, are taken.
  SetLastError(ERROR_ALREADY_EXISTS);
  return {};
}

std::u16string RegisterPrinterDevice(std::u16string_view description, std::u16string_view matchingDeviceId) {
  RegistryKey key;
  return CreateDeviceClassInstance(kPrinterDeviceClass, description, matchingDeviceId, key);
}

LONG RemoveDeviceClassInstance(std::u16string_view internalName) {
  const std::u16string path = std::u16string(kDeviceClassKey) + u'\\' + std::u16string(internalName);
  return RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
}

}  // namespace platform
