#pragma once

// A program's whole 32-bit exit code. A Linux exit status holds 8 bits, so a program of the suite
// whose exit code is a 32-bit value (a bit mask, -1) reports it through the launcher's exit code
// channel and exits with the status ReportExitCode gives back; the launcher's Process::ExitCode
// then answers the whole code.
//
// The channel: the launcher starts every program with a pipe's write end as descriptor 3 and
// PLATFORM_EXIT_CODE_FD=3 in its environment. ReportExitCode writes the code there as 4 bytes,
// little-endian. A program that reports nothing, or one not started by the launcher, is read by
// its status alone.
#include "platform/export.h"
#include "platform/types.h"

namespace platform {

inline constexpr char kExitCodeFdVariable[] = "PLATFORM_EXIT_CODE_FD";

// The status byte for `code`: 0 for 0, else the low 8 bits, or 255 when those are 0, so a
// non-zero code never shows as success. Writes the code into the channel when there is one.
PLATFORM_API int ReportExitCode(DWORD code);

// The status byte alone.
PLATFORM_API int ExitStatusOf(DWORD code);

}  // namespace platform
