// kodo5e on a queue of the device simulator: pages drawn through the graphics engine's host, the
// job read back by the independent reader.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pclcommon/settings.h"
#include "pclread/job_reader.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_ports.h"
#include "platformgdi/printer_dc.h"
#include "raster_testing/raster_queue.h"

namespace {

using platform::gdi::PrinterDc;

const std::u16string kQueue = u"PCL5e Queue";

class Kodo5ePrint : public raster_testing::DriverQueueTest {
 protected:
  Kodo5ePrint() : DriverQueueTest(kQueue, {"kodo5e.ini"}) {}

  void SetUp() override {
    DriverQueueTest::SetUp();
    ASSERT_TRUE(platform_testing::AddPrinterDriver(u"PCL Driver", u"kodo5e", u"kodo5e.ini", u"pclui.dll"))
        << GetLastError();
    printer_ = platform_testing::AddPrintQueue(kQueue, u"IP_127.0.0.1", u"PCL Driver");
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  // Letter portrait at 600 dpi, one copy, the automatic tray, plain paper, one page a sheet.
  static std::unique_ptr<pcl::PclDevmode> Letter() {
    auto devmode = std::make_unique<pcl::PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    devmode->pub.dmPaperSize = 1;
    return devmode;
  }

  void WaitForEmptyQueue() {
    for (int i = 0; i < 300; ++i) {
      DWORD needed = 0, count = 0;
      EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count);
      if (count == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the queue still holds jobs";
  }

  // The one job that reached the device, as the reader lists it.
  pclread::JobListing ReceivedJob() {
    WaitForEmptyQueue();
    const auto& jobs = Sim().Raw().Jobs();
    EXPECT_EQ(jobs.size(), 1u);
    if (jobs.empty()) return {};
    const std::string& bytes = jobs.back().bytes;
    return pclread::ReadJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
};

// A listing a person compared with what the device is to receive.
std::string Golden(const char* name) {
  std::ifstream file(std::string(KODO5E_GOLDENS) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(Kodo5ePrint, ALetterPageIsFramedAsAJob) {
  auto devmode = Letter();
  {
    PrinterDc dc(kQueue, &devmode->pub);
    dc.StartDoc(u"letter");
    dc.StartPage();
    dc.EndPage();
    dc.EndDoc();
  }
  EXPECT_EQ(Joined(ReceivedJob().lines), Golden("letter_page.txt"));
}

}  // namespace
