#pragma once

// The device address of a print queue, learnt from its port: a Standard TCP/IP port asked for its
// "IPAddress", an "http://host..." port, or a "\\host\queue" port.
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "tavugate/tavugate.h"

namespace ugate {

// The kind and host of a port name that carries its host ("http://" or two backslashes); nothing
// for any other port.
struct HostPort {
  WORD kind;
  std::u16string host;
};
std::optional<HostPort> HostFromPortName(std::u16string_view portName);

// GetIPAddress: the device address of an open queue, and the kind of its port. FALSE when the port
// has no network address (last error: the failing step's error, or 0).
BOOL GetIPAddress(HANDLE printer, std::u16string& address, WORD* portKind);

BOOL IsSupportedPrinter(LPCWSTR printerName);
BOOL IsSupportedPrinterEx(const AuthenticationPrinterExW& printer);
// Sizes in bytes; the needed size counts the NUL.
BOOL GetPrinterAddress(LPCWSTR printerName, LPWSTR buffer, DWORD bufferBytes, DWORD* neededBytes);

}  // namespace ugate
