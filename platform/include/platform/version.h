#pragma once

// The version of the running Windows, as GetVersionEx answers it. One setting of the platform
// root, so a program and the programs it starts see the same system; the default is version 6.1,
// build 7601, a 64-bit workstation of the NT family. Tests and setup tools set NT 4, the 9x
// family or a server to run the paths those systems take; the spooler's own driver environment
// follows it (platform/spooler.h).
//
// Stored under HKEY_LOCAL_MACHINE "SOFTWARE\Platform\Version": "PlatformId", "MajorVersion",
// "MinorVersion", "BuildNumber", "ProductType" (REG_DWORD), "CSDVersion" (REG_SZ).
#include <string>

#include "platform/export.h"
#include "platform/types.h"

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr BYTE VER_NT_SERVER = 3;

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);

struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

namespace platform {

struct VersionInfo {
  DWORD platformId = VER_PLATFORM_WIN32_NT;
  DWORD major = 6;
  DWORD minor = 1;
  DWORD build = 7601;
  BYTE productType = VER_NT_WORKSTATION;
  std::u16string csdVersion;
};

// The stored version, or the default.
PLATFORM_API VersionInfo CurrentVersionInfo();
// Stores `info` for this root; false with the last error set when the store cannot be written.
PLATFORM_API bool SetVersionInfo(const VersionInfo& info);

// Fills the record whose dwOSVersionInfoSize says its kind (the basic or the extended one);
// FALSE with ERROR_INSUFFICIENT_BUFFER for any other size.
PLATFORM_API BOOL GetVersionExW(OSVERSIONINFOW* info);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::GetVersionExW;
