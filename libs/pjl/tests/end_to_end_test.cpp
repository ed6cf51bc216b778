// The demo's road: a two-page document through TAVPJLKIT and the spooler to the simulator's RAW
// port, where the job is decoded, its pages kept as pictures and its digest checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo_document.h"
#include "devicesim/host_job_receiver.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"

namespace {

// Sends two rendered pages through a raw printer queue to the simulator's port and checks what
// arrives, both in the receiver's files and by decoding the raw bytes again. The spool document
// must be open before the first page is exchanged and closed after TerminateImage, since the
// library writes through the callback in between. The rendered pages are kept in memory to be
// compared with the decoded ones.
class EndToEnd : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    jobs_ = platform_testing::CurrentRoot() / "received";
    devicesim::AttachHostJobReceiver(simulator, jobs_);
  }
  std::filesystem::path jobs_;
};

TEST_F(EndToEnd, TwoPagesReachTheDeviceAsPictures) {
  HANDLE printer = pjldemo::AddRawPrinter(u"Demo Printer", u"127.0.0.1", Sim().RawPortNumber());
  ASSERT_NE(printer, nullptr) << GetLastError();
  std::u16string document = u"Demo document";
  DOC_INFO_1W doc{document.data(), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  pjldemo::SpoolTarget target{printer};
  ASSERT_TRUE(InitializeImage(document.c_str(), &pjldemo::WriteToPrinter, reinterpret_cast<LONG_PTR>(&target)));
  std::vector<std::vector<BYTE>> pages;
  for (int page = 1; page <= 2; ++page) {
    pages.push_back(pjldemo::RenderedPage(page, u"ann", u""));
    // XChgImage takes a writable buffer, so it gets a copy and the original rows stay untouched
    // for the comparison below.
    std::vector<BYTE> copy = pages.back();
    ASSERT_TRUE(XChgImage(copy.data(), static_cast<DWORD>(copy.size())));
  }
  ASSERT_TRUE(TerminateImage(nullptr));
  // The write callback returns nothing to the library, so a failed spool write shows only in this
  // flag.
  ASSERT_FALSE(target.failed);
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  ClosePrinter(printer);
  ASSERT_TRUE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(30)));

  std::ifstream report(jobs_ / "job-1.txt");
  std::stringstream text;
  text << report.rdbuf();
  EXPECT_NE(text.str().find("language: GDIP\nuser: ann\njob name: Demo document\ndata blocks: 2\npages: 2\n"),
            std::string::npos)
      << text.str();
  const auto received = devicesim::DecodeHostJob(Sim().Raw().Jobs()[0].bytes, devicesim::DeviceState{});
  ASSERT_EQ(received.pages.size(), 2u);
  for (int p = 0; p < 2; ++p) {
    EXPECT_TRUE(std::filesystem::exists(jobs_ / ("job-1-page-" + std::to_string(p + 1) + ".png")));
    // The rows handed over are the rows the device decoded.
    const devicesim::PageImage& page = received.pages[static_cast<std::size_t>(p)];
    // Rows are padded to whole 16-bit words: a width of 17 gives (32 / 16) * 2 = 4 bytes.
    const std::size_t stride = ((page.width + 15) / 16) * 2;
    const BYTE* rows = pages[static_cast<std::size_t>(p)].data() + PAGE_RECORDS_SIZE;
    bool same = true;
    // Samples every seventh row but each pixel in it, and stops at the first difference. The
    // leftmost pixel is the highest bit and a set bit is white: x = 10 reads bit 5 of byte 1.
    for (std::uint32_t y = 0; same && y < page.height; y += 7)
      for (std::uint32_t x = 0; same && x < page.width; ++x)
        same = page.White(x, y) == static_cast<bool>((rows[y * stride + x / 8] >> (7 - x % 8)) & 1);
    EXPECT_TRUE(same) << "page " << p + 1;
  }
}

}  // namespace
