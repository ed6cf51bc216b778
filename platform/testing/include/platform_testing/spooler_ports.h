#pragma once

// Ports for tests that set up print queues: through the port monitors' XcvData channel, as the
// setup tools add them; and the drivers and queues on them.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/version.h"

namespace platform_testing {

// XcvData `command` of the port monitor `monitor` ("Standard TCP/IP Port", "Local Port"): the
// monitor's status, or the last error when its channel does not open.
inline DWORD XcvMonitor(const std::u16string& monitor, const std::u16string& command, const void* input, DWORD size) {
  const std::u16string name = u",XcvMonitor " + monitor;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  if (!OpenPrinterW(name.c_str(), &xcv, &defaults)) return GetLastError();
  DWORD needed = 0, status = 0;
  if (!XcvDataW(xcv, command.c_str(), static_cast<const BYTE*>(input), size, nullptr, 0, &needed, &status) &&
      status == 0)
    status = GetLastError();
  ClosePrinter(xcv);
  return status;
}

// A Standard TCP/IP port `name` speaking RAW to `host` at `port`: ERROR_SUCCESS or why not.
inline DWORD AddStandardTcpPort(const std::u16string& name, const std::u16string& host, DWORD port = 9100) {
  PORT_DATA_1 data{};
  data.dwVersion = 1;
  data.cbSize = sizeof data;
  data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  data.dwPortNumber = port;
  std::copy_n(name.begin(), std::min(name.size(), std::size(data.sztPortName) - 1), data.sztPortName);
  std::copy_n(host.begin(), std::min(host.size(), std::size(data.sztHostAddress) - 1), data.sztHostAddress);
  return XcvMonitor(u"Standard TCP/IP Port", u"AddPort", &data, sizeof data);
}

// The spooler's own driver environment of the played Windows and the folder of its drivers under
// <root>/spooler/drivers: "Windows 4.0" (WIN40) on the 9x family, "Windows x64" (x64) on a 64-bit
// Windows, else "Windows NT x86" (W32X86).
struct DriverEnvironment {
  std::u16string name;
  std::string folder;
};
inline DriverEnvironment NativeDriverEnvironment() {
  const platform::VersionInfo version = platform::CurrentVersionInfo();
  if (version.platformId == VER_PLATFORM_WIN32_WINDOWS) return {u"Windows 4.0", "WIN40"};
  if (platform::IsWindows64Bit(version)) return {u"Windows x64", "x64"};
  return {u"Windows NT x86", "W32X86"};
}

// A printer driver `name` for `environment`, as an installer adds it (its files need not exist),
// with its rendering module, data file, configuration module and help file (none when empty):
// whether it was added.
inline bool AddPrinterDriver(const std::u16string& name, const std::u16string& driverFile,
                             const std::u16string& dataFile, const std::u16string& configFile,
                             const std::u16string& environment = u"Windows x64", const std::u16string& helpFile = {}) {
  std::u16string driver = name, env = environment, module = driverFile, data = dataFile, config = configFile,
                 help = helpFile;
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = driver.data();
  info.pEnvironment = env.data();
  info.pDriverPath = module.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  info.pHelpFile = help.empty() ? nullptr : help.data();
  return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) != FALSE;
}

// The same for 64-bit Windows with `driverFile` as its rendering module and no real other files.
inline bool AddPrinterDriver(const std::u16string& name, const std::u16string& driverFile = u"drv.so") {
  return AddPrinterDriver(name, driverFile, u"drv.so", u"drv.so");
}

// A print queue `name` on `port` with `driver`: its handle with all access, or nullptr.
inline HANDLE AddPrintQueue(const std::u16string& name, const std::u16string& port, const std::u16string& driver) {
  std::u16string queue = name, portName = port, driverName = driver;
  PRINTER_INFO_2W info{};
  info.pPrinterName = queue.data();
  info.pPortName = portName.data();
  info.pDriverName = driverName.data();
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

// The port and driver of the print queue `name`; nullopt when it cannot be read.
struct QueueSetup {
  std::u16string port, driver;
  DWORD attributes = 0;
};
inline std::optional<QueueSetup> ReadQueueSetup(const char16_t* name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return std::nullopt;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  const bool read = needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
  ClosePrinter(printer);
  if (!read) return std::nullopt;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  return QueueSetup{info->pPortName, info->pDriverName, info->Attributes};
}

// Sets whether the print server renders the jobs of the queue `printer` opened with all access
// (printer data "EmfDespoolingSetting"): ERROR_SUCCESS or why not.
inline DWORD SetServerRendering(HANDLE printer, bool on = true) {
  const DWORD value = on ? 1 : 0;
  return SetPrinterDataW(printer, u"EmfDespoolingSetting", REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof value);
}

// Whether the spooler lists a port named `name`.
inline bool HasPort(const std::u16string& name) {
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (ports[i].pName == name) return true;
  return false;
}

// Prints `bytes` as one RAW job on the queue `name`: whether the spooler took all of it.
inline bool PrintRawJob(const char16_t* name, const std::string& bytes) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr)) return false;
  std::u16string document = u"Test job", dataType = u"RAW";
  DOC_INFO_1W doc{document.data(), nullptr, dataType.data()};
  DWORD written = 0;
  const bool printed = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) != 0 &&
                       WritePrinter(printer, bytes.data(), static_cast<DWORD>(bytes.size()), &written) &&
                       written == bytes.size();
  const bool ended = EndDocPrinter(printer);
  ClosePrinter(printer);
  return printed && ended;
}

}  // namespace platform_testing
