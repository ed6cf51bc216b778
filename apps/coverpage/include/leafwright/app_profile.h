#pragma once

// The editor's application profile: the values under HKCU "Software\KVO\Leafwright\<section>"
// (the window's place, the device's server settings).
#include <string>

#include "platform/types.h"

namespace leafwright {

inline constexpr char16_t kProfileKey[] = u"Software\\KVO\\Leafwright";

DWORD ProfileInt(const std::u16string& section, const std::u16string& name, DWORD defaultValue);
bool WriteProfileInt(const std::u16string& section, const std::u16string& name, DWORD value);
std::u16string ProfileString(const std::u16string& section, const std::u16string& name,
                             const std::u16string& defaultValue);
bool WriteProfileString(const std::u16string& section, const std::u16string& name, const std::u16string& value);

}  // namespace leafwright
