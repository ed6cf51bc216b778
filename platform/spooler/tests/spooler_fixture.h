#pragma once

// Helpers of the spooler tests: a driver, ports and printers made through the spooler's own
// calls, and the records read back into owned buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace spooler_testing {

inline const std::u16string kDriver = u"Test Driver";

// Owns a buffer filled by a sizing call pair (size query, then fill).
struct InfoBuffer {
  std::vector<BYTE> bytes;
  template <typename T>
  const T* As(std::size_t index = 0) const {
    return reinterpret_cast<const T*>(bytes.data()) + index;
  }
};

template <typename Call>
InfoBuffer Fetch(Call&& call) {
  DWORD needed = 0;
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  InfoBuffer buffer;
  buffer.bytes.resize(needed);
  EXPECT_TRUE(call(buffer.bytes.data(), needed, &needed)) << GetLastError();
  return buffer;
}

inline void AddDriver(const std::u16string& name = kDriver) {
  std::u16string env = u"Windows x64", path = u"drv.so", data = u"drv.ini", config = u"ui.so";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(name.c_str());
  info.pEnvironment = env.data();
  info.pDriverPath = path.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
}

// The status of an XcvData call on a monitor opened for administration.
inline DWORD XcvMonitor(const std::u16string& monitor, const std::u16string& command, const void* input,
                        DWORD inputSize) {
  const std::u16string name = u",XcvMonitor " + monitor;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  HANDLE xcv = nullptr;
  EXPECT_TRUE(OpenPrinterW(name.c_str(), &xcv, &defaults));
  DWORD needed = 0, status = 0;
  EXPECT_TRUE(XcvDataW(xcv, command.c_str(), static_cast<const BYTE*>(input), inputSize, nullptr, 0, &needed, &status));
  ClosePrinter(xcv);
  return status;
}

inline DWORD AddLocalPort(const std::u16string& name) {
  return XcvMonitor(u"Local Port", u"AddPort", name.c_str(), static_cast<DWORD>((name.size() + 1) * 2));
}

inline PORT_DATA_1 PortData(const std::u16string& name, const std::u16string& host, DWORD port) {
  PORT_DATA_1 data{};
  data.dwVersion = 1;
  data.cbSize = sizeof data;
  data.dwProtocol = PROTOCOL_RAWTCP_TYPE;
  data.dwPortNumber = port;
  std::memcpy(data.sztPortName, name.c_str(), name.size() * 2);
  std::memcpy(data.sztHostAddress, host.c_str(), host.size() * 2);
  return data;
}

inline DWORD AddTcpPort(const std::u16string& name, const std::u16string& host, DWORD port) {
  const PORT_DATA_1 data = PortData(name, host, port);
  return XcvMonitor(u"Standard TCP/IP Port", u"AddPort", &data, sizeof data);
}

// Adds a printer on `port` (with the test driver) and returns its handle with all access.
inline HANDLE AddPrinter(const std::u16string& name, const std::u16string& port, DWORD attributes = 0) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(name.c_str());
  info.pPortName = const_cast<LPWSTR>(port.c_str());
  info.pDriverName = const_cast<LPWSTR>(kDriver.c_str());
  info.Attributes = attributes;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  EXPECT_NE(printer, nullptr) << GetLastError();
  return printer;
}

inline InfoBuffer PrinterInfo(HANDLE printer, DWORD level = 2) {
  return Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterW(printer, level, b, s, n); });
}

inline std::u16string PortOf(HANDLE printer) { return PrinterInfo(printer).As<PRINTER_INFO_2W>()->pPortName; }

// Prints `bytes` as one job in pieces as WritePrinter takes them; the job id.
inline DWORD PrintJob(HANDLE printer, const std::string& bytes, const std::u16string& document = u"Doc") {
  DOC_INFO_1W doc{const_cast<LPWSTR>(document.c_str()), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  EXPECT_NE(job, 0u) << GetLastError();
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    DWORD written = 0;
    if (!WritePrinter(printer, bytes.data() + sent, static_cast<DWORD>(bytes.size() - sent), &written)) {
      ADD_FAILURE() << "WritePrinter: " << GetLastError();
      break;
    }
    sent += written;
  }
  return job;
}

inline std::string Utf8(const std::u16string& text) { return platform::WideToUtf8(text); }

inline std::filesystem::path Root() { return platform_testing::CurrentRoot(); }

// An absolute path in the test's root, as the name of a file port.
inline std::u16string FilePort(const std::string& name) { return platform::Utf8ToWide((Root() / name).string()); }

}  // namespace spooler_testing
