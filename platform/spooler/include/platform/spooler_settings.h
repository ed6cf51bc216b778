#pragma once

// Settings of the spooler that every process shares: how long a port waits for a device, and how
// many bytes one WritePrinter call takes at most (a real spooler may take fewer than given, and
// callers must write the rest; tests lower it to see that they do). Kept as REG_DWORD values of
// HKEY_LOCAL_MACHINE "SYSTEM\CurrentControlSet\Control\Print": "PortConnectTimeout" and
// "PortSendTimeout" (milliseconds) and "WritePrinterLimit" (bytes, 0 for no limit).
#include "platform/export.h"
#include "platform/types.h"

namespace platform {

struct SpoolerSettings {
  DWORD connectTimeoutMs = 30000;  // connecting to the device of a TCP/IP port
  DWORD sendTimeoutMs = 30000;     // the device taking no byte for this long ends the job
  DWORD writeLimit = 0;            // bytes one WritePrinter call takes at most; 0: all
};

// The stored settings; a missing or unreadable value reads as its default.
PLATFORM_API SpoolerSettings GetSpoolerSettings();
// False with the last error set when they cannot be stored.
PLATFORM_API bool SetSpoolerSettings(const SpoolerSettings& settings);

}  // namespace platform
