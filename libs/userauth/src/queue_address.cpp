/*
 * Finds the network address of the device behind a print queue by looking at the queue's port. The
 * public queries by printer name go through QueueAddress, which opens the queue and calls
 * GetIPAddress. That reads PRINTER_INFO_2 and takes one of two ways: a port name that carries its
 * host is cut and resolved, while any other name is looked up among the spooler's ports and its
 * monitor asked. Failures travel as FALSE plus the thread's last error, so QueueAddress saves the
 * error before tracing and sets it again afterwards.
 */
#include "queue_address.h"

#include <cstring>
#include <vector>

#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "printer_queue.h"
#include "ugate_trace.h"

namespace ugate {
namespace {

constexpr std::u16string_view kHttpPrefix = u"http://";
constexpr std::u16string_view kUncPrefix = u"\\\\";
constexpr std::u16string_view kTcpMonitor = u"TCPMON.DLL";

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && platform::CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// A host name or dotted address as the sockets library writes it back; nothing when it does not
// resolve to an IPv4 address.
std::optional<std::u16string> ResolveHost(std::u16string_view host) {
  const std::string dotted = platform::FirstIPv4Address(platform::WideToAnsi(host));
  if (dotted.empty()) return std::nullopt;
  return platform::AnsiToWide(dotted);
}

// The printer's PRINTER_INFO_2 in a buffer of its own; empty with the last error on failure.
std::vector<BYTE> ReadPrinterInfo2(HANDLE printer) {
  DWORD needed = 0;
  // This sizing call is expected to fail with ERROR_INSUFFICIENT_BUFFER; any other outcome gives
  // an empty result. A size below the structure is refused too, since the caller reads the buffer
  // as a PRINTER_INFO_2W.
  if (GetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed < sizeof(PRINTER_INFO_2W))
    return {};
  // The strings of the structure point into this same buffer, so it must live as long as they are
  // used.
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  return buffer;
}

// Asks the Standard TCP/IP port monitor for the address of `portName`.
bool QueryXcvAddress(const std::u16string& prefix, const std::u16string& portName, std::u16string& address) {
  const std::u16string xcvName = prefix + u",XcvPort " + portName;
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, READ_CONTROL};
  if (!OpenPrinterW(xcvName.c_str(), &xcv, &defaults)) {
    const DWORD error = GetLastError();
    TraceFormat("GetIPAddress Xcv OpenPrinter() Error\r\n");
    TraceLastError(error);
    return false;
  }
  bool found = false;
  DWORD needed = 0;
  DWORD status = 0;
  if (!XcvDataW(xcv, u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status)) {
    TraceFormat("GetIPAddress XcvData(hXcv) Error GetLastError()=%d\r\n", static_cast<int>(GetLastError()));
  } else {
    // Twice the size asked for, and one unit more that stays NUL.
    std::vector<WCHAR> buffer(needed + 1, u'\0');
    // With 32 needed, the buffer has 33 units (66 bytes) and 64 bytes are offered, which leaves
    // the last unit out of the monitor's reach.
    const DWORD bufferBytes = needed * 2;
    if (XcvDataW(xcv, u"IPAddress", nullptr, 0, reinterpret_cast<BYTE*>(buffer.data()), bufferBytes, &needed,
                 &status) &&
        status == ERROR_SUCCESS) {
      address.assign(buffer.data());
      found = !address.empty();
      if (found) SetLastError(ERROR_SUCCESS);
    } else {
      // XcvData reports twice: its return value covers the call itself, `status` the port
      // monitor's answer. A non-zero status is the more exact cause and wins over the last error.
      const DWORD error = status != ERROR_SUCCESS ? status : GetLastError();
      TraceFormat("GetIPAddress XcvData() Error\r\n");
      TraceLastError(error);
      SetLastError(error);
    }
  }
  ClosePrinter(xcv);
  return found;
}

// The address of a standard port: the Standard TCP/IP port of exactly that name.
bool StandardPortAddress(const PRINTER_INFO_2W& info, std::u16string& address) {
  const std::u16string portName = info.pPortName;
  LPCWSTR server = nullptr;
  std::u16string prefix;
  if (!(info.Attributes & PRINTER_ATTRIBUTE_LOCAL)) {
    TraceFormat("GetIPAddress Client\r\n");
    server = info.pServerName;
    // For a queue that is not local, the server's name steers both the port listing and the Xcv
    // name. A null server makes EnumPorts list the ports of this machine.
    if (server && *server) prefix = std::u16string(server) + u"\\";
  }
  DWORD needed = 0;
  DWORD returned = 0;
  EnumPortsW(server, 2, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed, 0);
  // The sizing call's return value is ignored; a size of 0 stands for its failure or for a server
  // without ports, and both end the search.
  if (needed == 0 || !EnumPortsW(server, 2, buffer.data(), needed, &needed, &returned)) {
    const DWORD error = GetLastError();
    TraceFormat("GetIPAddress EnumPorts() Error\r\n");
    TraceLastError(error);
    return false;
  }
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i) {
    const PORT_INFO_2W& port = ports[i];
    if (!port.pPortName || platform::CompareNoCase(port.pPortName, portName) != 0) {
      TraceFormat("GetIPAddress PORT not seme\r\n");
      continue;
    }
    TraceFormat("GetIPAddress PORT seme\r\n");
    if (!port.pMonitorName || platform::CompareNoCase(port.pMonitorName, kTcpMonitor) != 0) {
      TraceFormat("GetIPAddress Minitoe Name(TCPMON.DLL)  not seme\r\n");
      continue;
    }
    TraceFormat("GetIPAddress Monitor Name seme\r\n");
    // A failed query does not end the loop, so a later entry with the same port name and monitor
    // still gets its turn.
    if (QueryXcvAddress(prefix, portName, address)) return true;
  }
  return false;
}

}  // namespace

std::optional<HostPort> HostFromPortName(std::u16string_view portName) {
  if (StartsWithNoCase(portName, kHttpPrefix)) {
    const std::u16string_view rest = portName.substr(kHttpPrefix.size());
    return HostPort{PORTKIND_HTTP, std::u16string(rest.substr(0, rest.find_first_of(u"/:")))};
  }
  if (StartsWithNoCase(portName, kUncPrefix)) {
    const std::u16string_view rest = portName.substr(kUncPrefix.size());
    // Example: "\\host\queue" gives "host"; without a further backslash the whole rest is taken.
    return HostPort{PORTKIND_UNC, std::u16string(rest.substr(0, rest.find(u'\\')))};
  }
  return std::nullopt;
}

BOOL GetIPAddress(HANDLE printer, std::u16string& address, WORD* portKind) {
  TraceFormat("// GetIPAddress START\r\n");
  SetLastError(ERROR_SUCCESS);
  const std::vector<BYTE> infoBuffer = ReadPrinterInfo2(printer);
  if (infoBuffer.empty()) {
    TraceFormat("GetIPAddress GetPrinter() Error\r\n");
    return FALSE;
  }
  const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(infoBuffer.data());
  const std::u16string portName = info.pPortName ? info.pPortName : u"";
  TraceFormat("GetIPAddress GetPrinter(OK) PrinterInfo_2->pPortName=%s\r\n", U8(portName).c_str());

  BOOL found = FALSE;
  WORD kind = PORTKIND_TCPMON;
  if (const std::optional<HostPort> hostPort = HostFromPortName(portName)) {
    TraceFormat("GetIPAddress (bNotStandard==TRUE)\r\n");
    kind = hostPort->kind;
    if (const std::optional<std::u16string> resolved = ResolveHost(hostPort->host)) {
      address = *resolved;
      found = TRUE;
      SetLastError(ERROR_SUCCESS);
    } else {
      // The resolver's empty answer carries no error code, so one is chosen here for the caller.
      SetLastError(ERROR_BAD_NET_NAME);
    }
  } else {
    TraceFormat("GetIPAddress (bNotStandard==FALSE)\r\n");
    found = StandardPortAddress(info, address) ? TRUE : FALSE;
  }
  // On failure the caller's value stays as it was, and a null `portKind` means the kind is not
  // wanted.
  if (found && portKind) *portKind = kind;
  TraceFormat("///GetIPAddress END bRet=%d IPAddress=%s\r\n", found, found ? U8(address).c_str() : "");
  return found;
}

namespace {

// Opens the queue for use and finds its address; FALSE with the last error of the failed step.
BOOL QueueAddress(const char* operation, LPCWSTR printerName, std::u16string& address, WORD* kind) {
  SetLastError(ERROR_SUCCESS);
  PrinterHandle printer;
  if (!printer.Open(printerName)) {
    const DWORD error = GetLastError();
    TraceFormat("%s OpenPrinter() Error\r\n", operation);
    TraceLastError(error);
    SetLastError(error);
    return FALSE;
  }
  if (!GetIPAddress(printer.Get(), address, kind)) {
    const DWORD error = GetLastError();
    TraceFormat("%s GetIPAddress() Error\r\n", operation);
    TraceLastError(error);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL IsSupportedPrinter(LPCWSTR printerName) {
  std::u16string address;
  return QueueAddress("IsSupportedPrinter", printerName, address, nullptr);
}

BOOL IsSupportedPrinterEx(const AuthenticationPrinterExW& printer) {
  std::u16string address;
  WORD kind = 0;
  if (!QueueAddress("IsSupportedPrinter", printer.PrinterName, address, &kind)) return FALSE;
  // PortKinds is a bit mask of accepted kinds and counts only when the flag is set. A mismatch
  // returns FALSE without setting an error of its own.
  if ((printer.Flags & AUTHEX_CHECK_PORT_KIND) && !(printer.PortKinds & kind)) return FALSE;
  return TRUE;
}

BOOL GetPrinterAddress(LPCWSTR printerName, LPWSTR buffer, DWORD bufferBytes, DWORD* neededBytes) {
  std::u16string address;
  if (!QueueAddress("GetPrinterAddress", printerName, address, nullptr)) return FALSE;
  const DWORD needed = static_cast<DWORD>((address.size() + 1) * sizeof(WCHAR));
  *neededBytes = needed;
  if (!buffer) return TRUE;
  if (bufferBytes < needed) {
    // A short buffer is reported with last error 0; the needed size is already stored, so the
    // caller can allocate and call again.
    SetLastError(ERROR_SUCCESS);
    return FALSE;
  }
  std::memcpy(buffer, address.c_str(), needed);
  return TRUE;
}

}  // namespace ugate
