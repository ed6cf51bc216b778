/*
 * Reduces the Windows version to a code and a bitness value: GetOsVersionCode gathers the facts
 * from the system and OsVersionCodeOf maps them without any system call.
 */
#include "pagemill/os_version.h"

namespace pagemill {

// A field keeps the caller's value when no case matches: code for an unlisted platform, bitness
// for a WOW64 host of another architecture such as ARM64.
void OsVersionCodeOf(const OSVERSIONINFOEXW& v, bool wow64, WORD nativeArchitecture, OsVersionInfo& info) {
  const bool server = v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.wProductType != VER_NT_WORKSTATION;
  if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (v.dwMajorVersion <= 3) {
      info.code = 0x201;
    } else if (v.dwMajorVersion == 4) {
      info.code = server ? 0x602 : 0x202;
    } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) {
      info.code = server ? 0x604 : 0x204;
    } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) {
      info.code = 0x208;
    } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2) {
      info.code = server ? (wow64 ? 0xE08 : 0x608) : 0xA08;
    } else {  // 5.3 and above, 6 and later
      // A 64-bit workstation reporting 10.0 gets 0xA10, the same as one reporting 6.1; a 64-bit
      // server gets 0xE10.
      info.code = server ? (wow64 ? 0xE10 : 0x610) : (wow64 ? 0xA10 : 0x210);
    }
  } else if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4) {
    // The mask keeps the low word because this Windows family puts version numbers in the high
    // one. Version 4.10 gives 0x104 with build 1998 and 0x108 with build 2222.
    if (v.dwMinorVersion <= 9)
      info.code = (v.dwBuildNumber & 0xFFFF) > 950 ? 0x102 : 0x101;
    else if (v.dwMinorVersion < 90)
      info.code = (v.dwBuildNumber & 0xFFFF) < 1999 ? 0x104 : 0x108;
    else
      info.code = 0x110;
  }
  if (!wow64)
    info.bitness = 1;
  else if (nativeArchitecture == PROCESSOR_ARCHITECTURE_IA64)
    info.bitness = 3;
  else if (nativeArchitecture == PROCESSOR_ARCHITECTURE_AMD64 || nativeArchitecture == 10)
    info.bitness = 2;
}

void GetOsVersionCode(OsVersionInfo& info) {
  OSVERSIONINFOEXW version{};
  // GetVersionExW recognises the extended structure by this size and fails without it.
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) return;
  // Every build is a 64-bit program, so a 64-bit Windows stands for the WOW64 host the code marks.
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  OsVersionCodeOf(version, platform::IsWindows64Bit(), system.wProcessorArchitecture, info);
}

}  // namespace pagemill
