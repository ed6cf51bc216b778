/*
 * Picks the INI file that describes a queue's device. ProfileIndex reads the queue's stored choice
 * and checks it against "Count" in section "MultiDevice" of the driver's INI, and ProfileIni maps
 * that index to a file beside it. An index of -1 means no profile and leads back to the driver's
 * own INI.
 */
#include "driverrecord/device_profile.h"

#include <filesystem>
#include <string>

#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"

namespace driverrecord {
namespace {

// A name from a settings value used as a file name: one plain name, no folders.
bool PlainFileName(const std::u16string& name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"/\\:") == std::u16string::npos;
}

}  // namespace

int ProfileIndex(HANDLE printer, const std::u16string& driverIni) {
  DWORD type = 0, needed = 0, value = 0;
  if (GetPrinterDataW(printer, u"ProfileIndex", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) != 0 ||
      type != REG_DWORD || needed != sizeof value)
    return -1;
  const auto count = static_cast<INT>(GetPrivateProfileIntW(u"MultiDevice", u"Count", 0, driverIni.c_str()));
  // Compared in 64 bits, so a stored 0xFFFFFFFF stays 4294967295 and is refused instead of turning
  // negative.
  return static_cast<long long>(value) < count ? static_cast<int>(value) : -1;
}

std::u16string ProfileIni(const std::u16string& driverIni, int index) {
  if (index < 0) return driverIni;
  // Indexes count from 0 but keys from 1: index 0 reads "Profile1". The sum is widened so the
  // largest int cannot overflow.
  const std::u16string key = u"Profile" + platform::Utf8ToWide(std::to_string(static_cast<long long>(index) + 1));
  WCHAR name[65] = {};
  GetPrivateProfileStringW(u"MultiDevice", key.c_str(), u"", name, 65, driverIni.c_str());
  // An empty name or one with a folder part falls back to the driver's INI, which keeps the result
  // in that INI's folder.
  if (!PlainFileName(name)) return driverIni;
  const std::filesystem::path folder = std::filesystem::path(platform::WideToUtf8(driverIni)).parent_path();
  return platform::Utf8ToWide((folder / platform::WideToUtf8(name)).string());
}

bool ProfilesInUse(const std::u16string& driverIni) {
  return GetPrivateProfileIntW(u"MultiDevice", u"Count", 0, driverIni.c_str()) != 0;
}

}  // namespace driverrecord
