/*
 * Keeps the Windows version this platform presents as values under one registry key and answers
 * the Windows version and system queries. The record is read afresh on each CurrentVersionInfo
 * call and nothing is cached here, so GetVersionExW reports what SetVersionInfo last stored. A
 * 64-bit test derived from the version numbers picks the architecture and address range, and
 * decides whether a SysWOW64 directory is reported.
 */
#include "platform/version.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "root_folders.h"

namespace platform {
namespace {

constexpr char16_t kVersionKey[] = u"SOFTWARE\\Platform\\Version";

}  // namespace

// If the key cannot be opened, the caller gets VersionInfo's own defaults and no error.
VersionInfo CurrentVersionInfo() {
  VersionInfo info;
  RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kVersionKey) != ERROR_SUCCESS) return info;
  // The registry value is a DWORD but the field is a BYTE, so a wider local, seeded with the
  // default, takes the read and is narrowed afterwards.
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
  // The first failure skips the remaining writes and its code becomes the last error; values
  // already written stay. ProductType is widened to DWORD because a braced list needs pairs of one
  // type.
  for (const auto& [name, value] : {std::pair{u"PlatformId", info.platformId}, std::pair{u"MajorVersion", info.major},
                                    std::pair{u"MinorVersion", info.minor}, std::pair{u"BuildNumber", info.build},
                                    std::pair{u"ProductType", DWORD{info.productType}}})
    if (result == ERROR_SUCCESS) result = key.WriteDword(name, value);
  if (result == ERROR_SUCCESS) result = key.WriteString(u"CSDVersion", info.csdVersion);
  if (result != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}

// True from NT 5.2 upwards: 5.2 and 6.1 pass, 5.1 does not.
bool IsWindows64Bit(const VersionInfo& info) {
  return info.platformId == VER_PLATFORM_WIN32_NT && (info.major > 5 || (info.major == 5 && info.minor >= 2));
}

void GetNativeSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  const bool wide = IsWindows64Bit();
  // sysconf returns -1 on failure, which the clamp turns into 1; 64 is the number of bits in the
  // processor mask.
  const long processors = std::clamp(::sysconf(_SC_NPROCESSORS_ONLN), 1L, 64L);
  *info = SYSTEM_INFO{};
  info->wProcessorArchitecture = wide ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
  info->dwPageSize = 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(std::uintptr_t{0x10000});
  info->lpMaximumApplicationAddress =
      reinterpret_cast<LPVOID>(wide ? std::uintptr_t{0x7FFFFFFEFFFF} : std::uintptr_t{0x7FFEFFFF});
  // Four processors give (1 << 4) - 1 = 0xF. Shifting a 64-bit value by 64 is undefined, hence the
  // separate case.
  info->dwActiveProcessorMask = processors == 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << processors) - 1;
  info->dwNumberOfProcessors = static_cast<DWORD>(processors);
  info->dwProcessorType = wide ? PROCESSOR_AMD_X8664 : PROCESSOR_INTEL_PENTIUM;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

BOOL IsWow64Process(HANDLE, BOOL* wow64) {
  if (!wow64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *wow64 = FALSE;
  return TRUE;
}

UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size) {
  if (!IsWindows64Bit()) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
  }
  std::u16string path;
  try {
    const std::filesystem::path root = Root();
    OpenFolderBelow(root, "SysWOW64");
    path = Utf8ToWide((root / "SysWOW64").string());
  } catch (const std::filesystem::filesystem_error& error) {
    SetLastError(ErrorFromErrno(error.code().value(), ERROR_PATH_NOT_FOUND));
    return 0;
  }
  // Too small a buffer is left untouched and the result counts the NUL, while success leaves it
  // out: a 20-unit path returns 21 for size 20, and 20 for size 21.
  if (!buffer || size <= path.size()) return static_cast<UINT>(path.size() + 1);
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = u'\0';
  return static_cast<UINT>(path.size());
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
  // Only a caller that declared the larger structure gets these writes, which lie beyond the basic
  // one.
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
