#pragma once

// A print queue whose graphics driver is the recorder, on a local file port, and the recorder's
// own controls bound from the same module the host loads.
#include <gtest/gtest.h>

#include <string>

#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platformgdi/printer_dc.h"
#include "platformgdi_testing/recorder_setup.h"

namespace platformgdi_testing {

class RecorderQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(recorder_ = LoadRecorder(platform_testing::BinaryFolder()));
    ASSERT_NO_THROW(port_ = AddRecorderQueue(platform_testing::CurrentRoot()));
    Configure("");
  }

  void Configure(const std::string& settings) {
    recorder_.configure(settings.c_str());
    recorder_.clear();
  }

  // The recorder's lines since the last Configure or Take, the port's path written as <port>.
  std::string Take() {
    std::string log = recorder_.log();
    recorder_.clear();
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
  RecorderControls recorder_;
};

}  // namespace platformgdi_testing
