#pragma once

// A print queue whose graphics driver is the recorder, on a local file port, and the recorder's
// own controls bound from the same module the host loads.
#include <gtest/gtest.h>

#include <string>

#include "platform/module.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "platformgdi/printer_dc.h"
#include "platformgdi_testing/recorder.h"

namespace platformgdi_testing {

inline const std::u16string kQueue = u"Recorder";

class RecorderQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "gdirecorder.dll");
    ASSERT_TRUE(recorder_);
    configure_ = recorder_.Bind<PFN_RecorderConfigure>("RecorderConfigure");
    log_ = recorder_.Bind<PFN_RecorderLog>("RecorderLog");
    clear_ = recorder_.Bind<PFN_RecorderClear>("RecorderClear");
    ASSERT_TRUE(configure_ && log_ && clear_);
    std::u16string name = u"Recorder Driver", env = u"Windows x64", path = u"gdirecorder.dll", ui = u"pclui.dll";
    DRIVER_INFO_2W driver{3, name.data(), env.data(), path.data(), path.data(), ui.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
    port_ = platform::Utf8ToWide((platform_testing::CurrentRoot() / "out.prn").string());
    ASSERT_EQ(platform_testing::XcvMonitor(u"Local Port", u"AddPort", port_.c_str(), DWORD(port_.size() + 1) * 2),
              ERROR_SUCCESS);
    PRINTER_INFO_2W info{};
    std::u16string queue = kQueue;
    info.pPrinterName = queue.data();
    info.pPortName = port_.data();
    info.pDriverName = name.data();
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr) << GetLastError();
    ClosePrinter(printer);
    Configure("");
  }

  void Configure(const std::string& settings) {
    configure_(settings.c_str());
    clear_();
  }

  // The recorder's lines since the last Configure or Take, the port's path written as <port>.
  std::string Take() {
    std::string log = log_();
    clear_();
    const std::string port = platform::WideToUtf8(port_);
    for (std::size_t at; (at = log.find(port)) != std::string::npos;) log.replace(at, port.size(), "<port>");
    return log;
  }

  // Jobs of the queue in the spooler.
  DWORD Jobs() {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(kQueue.c_str(), &printer, nullptr));
    DWORD needed = 0, returned = 0;
    EnumJobsW(printer, 0, 100, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed + 1);
    EnumJobsW(printer, 0, 100, 1, buffer.data(), needed, &needed, &returned);
    ClosePrinter(printer);
    return returned;
  }

  std::u16string port_;
  platform::Library recorder_;
  PFN_RecorderConfigure configure_ = nullptr;
  PFN_RecorderLog log_ = nullptr;
  PFN_RecorderClear clear_ = nullptr;
};

}  // namespace platformgdi_testing
