#pragma once

// A print queue "Recorder" whose graphics driver is the recorder (gdirecorder.so in `modules`),
// on a local file port in `folder`, and the recorder's controls bound from the same module the
// host loads. For tests (recorder_queue.h) and benchmarks.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/module.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/spooler_ports.h"
#include "platformgdi_testing/recorder.h"

namespace platformgdi_testing {

inline const std::u16string kQueue = u"Recorder";

struct RecorderControls {
  platform::Library module;
  PFN_RecorderConfigure configure = nullptr;
  PFN_RecorderLog log = nullptr;
  PFN_RecorderClear clear = nullptr;
};

inline RecorderControls LoadRecorder(const std::filesystem::path& modules) {
  RecorderControls controls;
  controls.module = platform::Library::LoadFrom(modules, "gdirecorder.dll");
  if (!controls.module.Bind("RecorderConfigure", controls.configure) ||
      !controls.module.Bind("RecorderLog", controls.log) || !controls.module.Bind("RecorderClear", controls.clear))
    throw std::runtime_error("gdirecorder.so is not in " + modules.string());
  return controls;
}

// Adds the driver, the port and the queue; answers the port's name (the path of its file).
inline std::u16string AddRecorderQueue(const std::filesystem::path& folder) {
  std::u16string name = u"Recorder Driver", env = u"Windows x64", path = u"gdirecorder.dll", ui = u"pclui.dll";
  DRIVER_INFO_2W driver{3, name.data(), env.data(), path.data(), path.data(), ui.data()};
  if (!AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)))
    throw std::runtime_error("AddPrinterDriver: " + std::to_string(GetLastError()));
  std::u16string port = platform::Utf8ToWide((folder / "out.prn").string());
  if (const DWORD status =
          platform_testing::XcvMonitor(u"Local Port", u"AddPort", port.c_str(), DWORD(port.size() + 1) * 2))
    throw std::runtime_error("AddPort: " + std::to_string(status));
  PRINTER_INFO_2W info{};
  std::u16string queue = kQueue;
  info.pPrinterName = queue.data();
  info.pPortName = port.data();
  info.pDriverName = name.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (printer == nullptr) throw std::runtime_error("AddPrinter: " + std::to_string(GetLastError()));
  ClosePrinter(printer);
  return port;
}

}  // namespace platformgdi_testing
