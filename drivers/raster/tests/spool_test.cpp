// The spool callback the PJL library writes the job through: large blocks arrive whole, in order,
// on the queue's port; a write the spooler refuses is kept in the job so the document fails.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "client_address.h"
#include "handoff.h"
#include "pdev.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "driverrecord_testing/record_queue.h"

namespace qx71xpgd {
namespace {

class SpoolCallback : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearJobState();
    file_ = platform_testing::CurrentRoot() / "spool.prn";
    const std::u16string port = platform::Utf8ToWide(file_.string());
    ASSERT_EQ(platform_testing::XcvMonitor(u"Local Port", u"AddPort", port.c_str(), DWORD(port.size() + 1) * 2), 0u);
    printer_ = driverrecord_testing::AddRecordQueue(u"Spool Queue", port);
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    ClearJobState();
  }
  std::filesystem::path file_;
  HANDLE printer_ = nullptr;
};

TEST_F(SpoolCallback, BlocksLargerThanAPieceArriveWholeAndInOrder) {
  std::u16string document = u"spool";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  std::string data(5 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 4099) & 0xFF);
  SpoolWriteCallback(reinterpret_cast<LONG_PTR>(printer_), data.data(), static_cast<DWORD>(data.size() / 2));
  SpoolWriteCallback(reinterpret_cast<LONG_PTR>(printer_), data.data() + data.size() / 2,
                     static_cast<DWORD>(data.size() - data.size() / 2));
  EXPECT_FALSE(JobState().WriteFailed);
  ASSERT_TRUE(EndDocPrinter(printer_));
  std::ifstream in(file_, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(written == data) << written.size();
}

TEST_F(SpoolCallback, ARefusedWriteFailsTheJobAndStopsFurtherWrites) {
  // No document is open: the spooler takes nothing.
  const std::string data = "@PJL";
  SpoolWriteCallback(reinterpret_cast<LONG_PTR>(printer_), data.data(), static_cast<DWORD>(data.size()));
  EXPECT_TRUE(JobState().WriteFailed);
}

// The client of a job on this machine is this machine: its name from the job, reached by the
// queue's plain name and by its name on this server; a job that is not there gives this
// computer's address instead.
using ClientAddress = SpoolCallback;

TEST_F(ClientAddress, TheJobsMachineNameElseThisComputersAddress) {
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const std::u16string machine = platform::Utf8ToWide(host);
  std::u16string document = u"client";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  const DWORD jobId = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(jobId, 0u);
  WCHAR own[64] = {};
  ASSERT_TRUE(GetIPAdddressW(own));
  const std::u16string ownAddress = own;
  for (const std::u16string& name : {std::u16string(u"Spool Queue"), u"\\\\" + machine + u"\\Spool Queue"}) {
    WCHAR address[16];
    std::fill(std::begin(address), std::end(address), u'x');
    const BOOL fromJob = GetClientPCIPAddress(name.c_str(), jobId, address, std::size(address));
    // A name of more than 15 characters does not fit: the address stands in for it.
    EXPECT_EQ(fromJob != FALSE, machine.size() <= 15) << platform::WideToUtf8(name);
    EXPECT_EQ(std::u16string(address), fromJob ? machine : ownAddress) << platform::WideToUtf8(name);
  }
  WCHAR address[16] = {};
  EXPECT_FALSE(GetClientPCIPAddress(u"Spool Queue", jobId + 100, address, std::size(address)));
  EXPECT_EQ(std::u16string(address), ownAddress);
  EXPECT_FALSE(GetClientPCIPAddress(u"No Such Queue", jobId, address, std::size(address)));
  EXPECT_EQ(std::u16string(address), ownAddress);
  ASSERT_TRUE(EndDocPrinter(printer_));
}

}  // namespace
}  // namespace qx71xpgd
