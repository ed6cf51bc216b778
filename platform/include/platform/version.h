#pragma once

// The version of the running Windows, as GetVersionEx answers it. One setting of the platform
// root, so a program and the programs it starts see the same system; the default is version 6.1,
// build 7601, a 64-bit workstation of the NT family. Tests and setup tools set NT 4, the 9x
// family or a server to run the paths those systems take; the spooler's own driver environment
// follows it (platform/spooler.h).
//
// The played Windows is 64-bit exactly when it is of the NT family from version 5.2 on, the
// systems whose spooler's own driver environment is "Windows x64"; the suite's builds are all
// 64-bit programs, so none runs under WOW64.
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

inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr WORD PROCESSOR_ARCHITECTURE_IA64 = 6;
inline constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
inline constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
inline constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;
inline constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
static_assert(sizeof(SYSTEM_INFO) == 48);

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

// Whether the played Windows is 64-bit (above).
PLATFORM_API bool IsWindows64Bit(const VersionInfo& info);
inline bool IsWindows64Bit() { return IsWindows64Bit(CurrentVersionInfo()); }

// The processor as the played Windows reports it: AMD64 on a 64-bit Windows, else INTEL.
PLATFORM_API void GetNativeSystemInfo(SYSTEM_INFO* info);
// TRUE with *wow64 FALSE for any process: no suite program is a 32-bit one on a 64-bit Windows.
// FALSE with ERROR_INVALID_PARAMETER without `wow64`.
PLATFORM_API BOOL IsWow64Process(HANDLE process, BOOL* wow64);
// On a 64-bit Windows the root's SysWOW64 folder (made when missing; it stays empty), in the
// GetSystemDirectory buffer form: the length without the NUL, or the size needed with it when
// `size` is too small. Else 0 with ERROR_CALL_NOT_IMPLEMENTED.
PLATFORM_API UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size);

// Fills the record whose dwOSVersionInfoSize says its kind (the basic or the extended one);
// FALSE with ERROR_INSUFFICIENT_BUFFER for any other size.
PLATFORM_API BOOL GetVersionExW(OSVERSIONINFOW* info);

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::GetNativeSystemInfo;
using platform::GetSystemWow64DirectoryW;
using platform::GetVersionExW;
using platform::IsWow64Process;
