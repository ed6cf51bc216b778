#pragma once

// The installer's compact description of the running Windows: a code (0x100 the 9x family, 0x200
// the NT family, 0x400 server, 0x800 64-bit Windows; the low byte the version) and the processor
// (1 x86, 2 x64, 3 Itanium). OS filters compare the code with 0x800 cleared.
//
// The code describes the Windows the version service plays. The installer is a 64-bit program and
// never runs under WOW64, so a 64-bit Windows (the platform's one rule) gives 0x800 and the native
// processor by itself.
#include "platform/types.h"

namespace rollout {

struct OSCode {
  DWORD code = 0;
  WORD processor = 0;
};

inline constexpr DWORD kOSCode64Bit = 0x800;

// Fills both fields from the version service; a native architecture without a processor number
// leaves `os.processor` as it was.
void GetOSCode(OSCode& os);
// The played Windows is of the NT family and no workstation.
bool IsServer();
// The installer runs under WOW64 (never, built 64-bit; asked of the platform all the same).
bool IsWow64();

}  // namespace rollout
