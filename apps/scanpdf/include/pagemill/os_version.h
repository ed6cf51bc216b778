#pragma once

// The system and bitness codes Pagemill sends with its device requests, from the Windows version
// record, whether the process runs under WOW64 and the native processor architecture.
#include "platform/types.h"
#include "platform/version.h"

namespace pagemill {

struct OsVersionInfo {
  DWORD code = 0;     // 0x100 9x family, 0x200 NT, 0x400 server, 0x800 64-bit host; low byte the step
  DWORD bitness = 0;  // 1 native; under WOW64 3 (IA-64) or 2 (x64)
};

// Fills `info` (set to 0 by the caller) from its three inputs.
void OsVersionCodeOf(const OSVERSIONINFOEXW& version, bool wow64, WORD nativeArchitecture, OsVersionInfo& info);

// The same for this system: the platform's version, a 64-bit Windows standing for a WOW64 host
// (every build is a 64-bit program), and the native processor.
void GetOsVersionCode(OsVersionInfo& info);

}  // namespace pagemill
