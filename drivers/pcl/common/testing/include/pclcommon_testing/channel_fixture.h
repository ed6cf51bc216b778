#pragma once

// A print queue on a file port with a job open, for the output channel's tests: what the spooler
// took so far and, once the job ends, what reached the port.
#include <gtest/gtest.h>

#include <string>

#include "pclcommon/output.h"
#include "platform/atomic_file.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"

namespace pcl_testing {

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform_testing::AddPrinterDriver(u"PCL Channel"));
    port_ = (platform_testing::CurrentRoot() / "out.prn").string();
    const std::u16string port = platform::Utf8ToWide(port_);
    ASSERT_EQ(platform_testing::XcvMonitor(u"Local Port", u"AddPort", port.c_str(), DWORD(port.size() + 1) * 2), 0u);
    printer_ = platform_testing::AddPrintQueue(u"PCL", port, u"PCL Channel");
    ASSERT_NE(printer_, nullptr);
    DOC_INFO_1W doc{nullptr, nullptr, nullptr};
    job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job_, 0u);
    channel_.printer = printer_;
  }
  void TearDown() override { ClosePrinter(printer_); }

  // Ends the job (what reached the port) and starts the next one with a fresh channel.
  std::string OutputAndNextJob() {
    std::string bytes = Output();
    DOC_INFO_1W doc{nullptr, nullptr, nullptr};
    job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    EXPECT_NE(job_, 0u);
    channel_ = {};
    channel_.printer = printer_;
    return bytes;
  }

  // Ends the job: what reached the port.
  std::string Output() {
    EXPECT_TRUE(EndDocPrinter(printer_));
    std::string bytes;
    EXPECT_FALSE(platform::ReadWholeFile(port_, bytes));
    return bytes;
  }

  std::string Buffered() const {
    return std::string(reinterpret_cast<const char*>(channel_.output.bytes), channel_.output.count);
  }

  std::string port_;
  HANDLE printer_ = nullptr;
  DWORD job_ = 0;
  pcl::PclChannel channel_{};
};

}  // namespace pcl_testing
