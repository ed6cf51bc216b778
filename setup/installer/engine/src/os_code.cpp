/*
 * Condenses the Windows version into one code and a processor number. GetOSCode picks the 9x or NT
 * table by platform id, combines a family bit with version, server and 64-bit bits, and then
 * settles the processor separately.
 */
#include "rollout/os_code.h"

#include "platform/version.h"

namespace rollout {
namespace {

constexpr DWORD kFamily9x = 0x100;
constexpr DWORD kFamilyNT = 0x200;
constexpr DWORD kServer = 0x400;

DWORD Code9x(const platform::VersionInfo& version) {
  if (version.major != 4) return 0;
  // The 9x family keeps its build in the low word; the high word repeats the version.
  const DWORD build = version.build & 0xFFFF;
  // The build separates releases with the same version number: 4.10 with build 1998 gives 0x104,
  // and with 2222 gives 0x108.
  if (version.minor < 10) return build > 950 ? 0x102 : 0x101;
  if (version.minor < 90) return build > 1998 ? 0x108 : 0x104;
  return 0x110;
}

// The tests run from old to new, and whatever is left, from version 6 on, shares the bit 0x10. A
// 32-bit server of version 6.1 gives 0x200 | 0x400 | 0x10, which is 0x610. Versions before 4 and
// version 5.1 carry no server bit.
DWORD CodeNT(const platform::VersionInfo& version, bool server, bool windows64) {
  const DWORD serverBit = server ? kServer : 0;
  const DWORD wideBit = windows64 ? kOSCode64Bit : 0;
  if (version.major < 4) return kFamilyNT | 0x01;
  if (version.major == 4) return kFamilyNT | serverBit | 0x02;
  if (version.major == 5 && version.minor == 0) return kFamilyNT | serverBit | 0x04;
  if (version.major == 5 && version.minor == 1) return kFamilyNT | 0x08;
  if (version.major == 5 && version.minor == 2) return server ? (kFamilyNT | kServer | wideBit | 0x08) : 0xA08;
  return kFamilyNT | serverBit | wideBit | 0x10;
}

}  // namespace

void GetOSCode(OSCode& os) {
  const platform::VersionInfo version = platform::CurrentVersionInfo();
  const bool windows64 = platform::IsWindows64Bit(version);
  if (version.platformId == VER_PLATFORM_WIN32_WINDOWS)
    os.code = kFamily9x | Code9x(version);
  else if (version.platformId == VER_PLATFORM_WIN32_NT)
    os.code = CodeNT(version, IsServer(), windows64);
  else
    os.code = 0;
  // A bare family bit means Code9x did not know the version, so the code becomes 0 as for an
  // unknown platform.
  if (os.code == kFamily9x) os.code = 0;

  if (!windows64 && !IsWow64()) {
    os.processor = 1;
    return;
  }
  SYSTEM_INFO info{};
  // GetSystemInfo would describe the emulated x86 processor to a 32-bit process on 64-bit Windows;
  // this call reports the real one. An architecture not listed below leaves os.processor as the
  // caller set it.
  GetNativeSystemInfo(&info);
  switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_IA64:
      os.processor = 3;
      break;
    case PROCESSOR_ARCHITECTURE_AMD64:
    case 10:  // PROCESSOR_ARCHITECTURE_IA32_ON_WIN64
      os.processor = 2;
      break;
    default:
      break;
  }
}

bool IsServer() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return false;
  // Anything but a workstation counts, so domain controllers are servers too.
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.wProductType != VER_NT_WORKSTATION;
}

bool IsWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(nullptr, &wow64) && wow64;
}

}  // namespace rollout
