// The drivers on a queue of the device simulator, printing through the graphics engine's host and
// the spooler as an application does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "pclcommon/settings.h"
#include "job_folders.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/spooler_ports.h"
#include "platformgdi/printer_dc.h"
#include "raster_testing/raster_queue.h"

namespace {

using pcl::PclDevmode;
using pclmodule_testing::JobFolders;

const std::u16string kPclQueue = u"PCL Queue";

struct Driver {
  const char* name;
  ULONG a4Width, a4Height;  // printable A4 portrait at 600 dpi
};
constexpr Driver kDrivers[] = {{"kodo5e", 4676, 6730}, {"kodoxl", 4760, 6814}};

class PclPrint : public raster_testing::DriverQueueTest, public ::testing::WithParamInterface<Driver> {
 protected:
  PclPrint() : DriverQueueTest(kPclQueue, {"kodo5e.ini", "kodoxl.ini"}) {}

  void SetUp() override {
    DriverQueueTest::SetUp();
    // The driver named without extension, as its installation names it.
    const std::u16string module = platform::Utf8ToWide(GetParam().name);
    ASSERT_TRUE(platform_testing::AddPrinterDriver(u"PCL Driver", module, module + u".ini", u"pclui.dll"))
        << GetLastError();
    printer_ = platform_testing::AddPrintQueue(kPclQueue, u"IP_127.0.0.1", u"PCL Driver");
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  // A4 at 600 dpi.
  static std::unique_ptr<PclDevmode> Devmode() {
    auto devmode = std::make_unique<PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    return devmode;
  }

  // Waits until the spooler has sent every job of the queue.
  void WaitForEmptyQueue() {
    for (int i = 0; i < 300; ++i) {
      DWORD needed = 0, count = 0;
      EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count);
      if (count == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the queue still holds jobs";
  }

  // What reached the device, all jobs together.
  std::string Received() {
    std::string bytes;
    for (const auto& job : Sim().Raw().Jobs()) bytes += job.bytes;
    return bytes;
  }
};

TEST_P(PclPrint, ANewQueueHasTheDriversDefaultsAndPrinterData) {
  DWORD type = 0, size = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataW(printer_, u"PrinterDataSize", &type, reinterpret_cast<LPBYTE>(&size), 4, &needed), 0u);
  EXPECT_EQ(size, 1080u);
  std::vector<BYTE> data(2000, 0xFF);
  ASSERT_EQ(GetPrinterDataW(printer_, u"PrinterData", &type, data.data(), DWORD(data.size()), &needed), 0u);
  ASSERT_EQ(needed, 1080u);
  // No optional unit or source: the duplex unit (316) and the finisher (1000) are not there.
  for (const std::size_t at : {316u, 1000u, 1004u, 1064u, 1076u}) EXPECT_EQ(data[at], 0) << at;

  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> record(needed);
  ASSERT_TRUE(GetPrinterW(printer_, 2, record.data(), needed, &needed));
  const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(record.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
  EXPECT_EQ(devmode->dmSize, 220);
  EXPECT_EQ(devmode->dmDriverExtra, 5788);
  EXPECT_EQ(devmode->dmPrintQuality, 600);
  uint32_t signature = 0;
  std::memcpy(&signature, reinterpret_cast<const BYTE*>(devmode) + 220, 4);
  EXPECT_EQ(signature, 0x56495250u);
}

TEST_P(PclPrint, AnEmptyDocumentSendsNothing) {
  auto devmode = Devmode();
  {
    platform::gdi::PrinterDc dc(kPclQueue, &devmode->pub);
    EXPECT_EQ(ULONG(dc.DeviceCaps(platform::gdi::HORZRES)), GetParam().a4Width);
    EXPECT_EQ(ULONG(dc.DeviceCaps(platform::gdi::VERTRES)), GetParam().a4Height);
    dc.StartDoc(u"empty");
    dc.EndDoc();
  }
  WaitForEmptyQueue();
  EXPECT_EQ(Received(), "");
}

// A job in reverse order whose settings change before it ends: the new device context takes the
// job, the old one ends, and the job ends whole (the address checker watches the handover).
TEST_P(PclPrint, SettingsChangedMidJobCarryTheJobOn) {
  auto devmode = Devmode();
  devmode->reverseOrder = 1;
  auto letter = Devmode();
  letter->reverseOrder = 1;
  letter->pub.dmPaperSize = 1;
  {
    platform::gdi::PrinterDc dc(kPclQueue, &devmode->pub);
    dc.StartDoc(u"reset");
    EXPECT_EQ(JobFolders(), 1u);
    dc.Reset(letter->pub);
    EXPECT_EQ(JobFolders(), 1u);
    dc.EndDoc();
  }
  EXPECT_EQ(JobFolders(), 0u);
  WaitForEmptyQueue();
  EXPECT_EQ(Received(), "");
}

INSTANTIATE_TEST_SUITE_P(Pcl, PclPrint, ::testing::ValuesIn(kDrivers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
