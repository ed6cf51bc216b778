#pragma once

// Device setup classes as plug and play writes them: one key a driver instance under HKLM
// "SYSTEM\CurrentControlSet\Control\Class\<class GUID>\NNNN" (the first free four-digit number),
// with the driver's description in "DriverDesc" and the device's USB id text in
// "MatchingDeviceId". The imaging class's instances are Still Image devices (platform/sti.h).
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/registry_key.h"

namespace platform {

inline constexpr std::u16string_view kDeviceClassKey = u"SYSTEM\\CurrentControlSet\\Control\\Class";
inline constexpr std::u16string_view kPrinterDeviceClass = u"{4D36E979-E325-11CE-BFC1-08002BE10318}";
inline constexpr std::u16string_view kImageDeviceClass = u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

// Makes the class's first free instance key with its "DriverDesc" and "MatchingDeviceId" and
// leaves it open for writing in `key`. The internal name "<class>\NNNN", or empty when the
// registry refused (the last error says why).
PLATFORM_API std::u16string CreateDeviceClassInstance(std::u16string_view deviceClass, std::u16string_view description,
                                                      std::u16string_view matchingDeviceId, RegistryKey& key);
// A printer set up by plug and play: an instance of the printer class.
PLATFORM_API std::u16string RegisterPrinterDevice(std::u16string_view description,
                                                  std::u16string_view matchingDeviceId);
// Removes the instance of that internal name with its values, as plug and play does when the
// device goes; the Windows status.
PLATFORM_API LONG RemoveDeviceClassInstance(std::u16string_view internalName);

}  // namespace platform
