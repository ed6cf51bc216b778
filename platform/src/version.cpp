#include "platform/version.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/registry_key.h"

namespace platform {
namespace {

constexpr char16_t kVersionKey[] = u"SOFTWARE\\Platform\\Version";

}  // namespace

VersionInfo CurrentVersionInfo() {
  VersionInfo info;
  RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kVersionKey) != ERROR_SUCCESS) return info;
  DWORD productType = info.productType;
  key.ReadDword(u"PlatformId", info.platformId);
  key.ReadDword(u"MajorVersion", info.major);
  key.ReadDword(u"MinorVersion", info.minor);
  key.ReadDword(u"BuildNumber", info.build);
  key.ReadDword(u"ProductType", productType);
  key.ReadString(u"CSDVersion", info.csdVersion);
  info.productType = static_cast<BYTE>(productType);
  return info;
}

bool SetVersionInfo(const VersionInfo& info) {
  RegistryKey key;
  LONG result = key.Create(HKEY_LOCAL_MACHINE, kVersionKey);
  for (const auto& [name, value] : {std::pair{u"PlatformId", info.platformId}, std::pair{u"MajorVersion", info.major},
                                    std::pair{u"MinorVersion", info.minor}, std::pair{u"BuildNumber", info.build},
                                    std::pair{u"ProductType", DWORD{info.productType}}})
    if (result == ERROR_SUCCESS) result = key.WriteDword(name, value);
  if (result == ERROR_SUCCESS) result = key.WriteString(u"CSDVersion", info.csdVersion);
  if (result != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  if (!info ||
      (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const VersionInfo current = CurrentVersionInfo();
  info->dwMajorVersion = current.major;
  info->dwMinorVersion = current.minor;
  info->dwBuildNumber = current.build;
  info->dwPlatformId = current.platformId;
  const std::size_t count = std::min<std::size_t>(current.csdVersion.size(), 127);
  std::memcpy(info->szCSDVersion, current.csdVersion.data(), count * sizeof(WCHAR));
  info->szCSDVersion[count] = u'\0';
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    auto* extended = reinterpret_cast<OSVERSIONINFOEXW*>(info);
    extended->wServicePackMajor = 0;
    extended->wServicePackMinor = 0;
    extended->wSuiteMask = 0;
    extended->wProductType = current.productType;
    extended->wReserved = 0;
  }
  return TRUE;
}

}  // namespace platform
