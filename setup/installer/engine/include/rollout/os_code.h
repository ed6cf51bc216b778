#pragma once

// The installer's compact description of the running Windows: a code (0x100 the 9x family, 0x200
// the NT family, 0x400 server, 0x800 64-bit Windows; the low byte the version) and the processor
// (1 x86, 2 x64, 3 Itanium). OS filters compare the code with 0x800 cleared.
#include "platform/types.h"

namespace rollout {

struct OSCode {
  DWORD code = 0;
  WORD processor = 0;
};

inline constexpr DWORD kOSCode64Bit = 0x800;

}  // namespace rollout
