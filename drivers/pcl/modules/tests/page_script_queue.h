#pragma once

// A queue of one of the PCL drivers on the device simulator, printed to from page scripts through
// the host: what the device received, listed by the independent reader, is compared with a golden
// listing a person checked (<goldens>/<name>.txt; with the named environment variable set the
// listings are written anew for review instead).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "devicesim/page_image.h"
#include "pclcommon/settings.h"
#include "pclread/job_reader.h"
#include "pclread/read_error.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "raster_testing/raster_queue.h"

namespace pcl_testing {

struct PclQueue {
  std::u16string queue, driver, module, ini;
  std::vector<std::string> keptOut;  // INI files the test writes itself
  std::string goldens, rewriteVariable;
  // The Windows the test plays, set before the driver is installed for its environment; none: the
  // platform's default.
  std::optional<platform::VersionInfo> windows = std::nullopt;
};

// Windows XP: NT 5.1, 32-bit, so the spooler's own driver environment is "Windows NT x86".
inline const platform::VersionInfo kWindowsXp{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u"Service Pack 3"};

class PageScriptQueue : public raster_testing::DriverQueueTest {
 protected:
  explicit PageScriptQueue(PclQueue queue) : DriverQueueTest(queue.queue, queue.keptOut), q_(std::move(queue)) {}

  void SetUp() override {
    if (q_.windows) ASSERT_TRUE(platform::SetVersionInfo(*q_.windows));
    DriverQueueTest::SetUp();
    ASSERT_TRUE(platform_testing::AddPrinterDriver(q_.driver, q_.module, q_.ini, u"pclui.dll",
                                                   platform_testing::NativeDriverEnvironment().name))
        << GetLastError();
    printer_ = platform_testing::AddPrintQueue(q_.queue, u"IP_127.0.0.1", q_.driver);
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  // A4 portrait at 600 dpi, one-sided, with the caller's changes as the queue's default.
  void StoreSettings(void (*change)(pcl::PclDevmode&)) {
    auto devmode = std::make_unique<pcl::PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    devmode->duplexMode = 1;
    if (change != nullptr) change(*devmode);
    StoreDefaultDevmode(&devmode->pub, q_.driver);
  }

  // The queue's printer data say a duplex unit is installed (a booklet needs one).
  void InstallDuplexUnit() {
    pcl::PclPrinterData data{};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer_, u"PrinterData", &type, reinterpret_cast<LPBYTE>(&data), sizeof data, &needed),
              0u);
    data.duplexUnit = 1;
    ASSERT_EQ(SetPrinterDataW(printer_, u"PrinterData", REG_BINARY, reinterpret_cast<LPBYTE>(&data), sizeof data), 0u);
  }

  // The next job the device received, as the reader lists it (throws pclread::ReadError).
  std::vector<std::string> NextJobLines() {
    const std::string bytes = RawJob(++jobs_);
    return pclread::ReadJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())).lines;
  }

  // Prints the script and answers the job's listing, one line a command; empty when it cannot be read.
  std::string Listing(const std::string& script) {
    Print(script);
    std::string listing;
    try {
      for (const std::string& line : NextJobLines()) listing += line + "\n";
    } catch (const pclread::ReadError& error) {
      ADD_FAILURE() << error.what();
      return {};
    }
    return listing;
  }

  // Prints the script and compares the job's listing with the golden one; answers the listing.
  std::string ExpectGolden(const std::string& name, const std::string& script) {
    const std::string listing = Listing(script);
    if (listing.empty()) return {};
    const std::filesystem::path golden = std::filesystem::path(q_.goldens) / (name + ".txt");
    if (std::getenv(q_.rewriteVariable.c_str()) != nullptr) {
      std::ofstream(golden, std::ios::binary | std::ios::trunc) << listing;
      return listing;
    }
    std::ifstream in(golden, std::ios::binary);
    if (!in) ADD_FAILURE() << golden << " is missing";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(listing, expected.str()) << name;
    return listing;
  }

  // Three pages (black, hatched, grey squares) two a sheet with frames, as a booklet, and in
  // reverse order, against the goldens <prefix>two_up, <prefix>booklet and <prefix>reverse.
  void ExpectPageOrderGoldens(const std::string& prefix) {
    const std::string pages =
        "page\nbrush solid 000000\nfillrect 100 100 400 400\nendpage\n"
        "page\nbrush hatch 1 000000\nfillrect 100 100 400 400\nendpage\n"
        "page\nbrush solid C0C0C0\nfillrect 100 100 400 400\nendpage\nenddoc\n";
    StoreSettings([](pcl::PclDevmode& d) {
      d.pagesPerSheet = 2;
      d.pageOrder = 1;
      d.pageBorder = 1;
    });
    ExpectGolden(prefix + "two_up", "document two_up\n" + pages);
    InstallDuplexUnit();
    StoreSettings([](pcl::PclDevmode& d) {
      d.pagesPerSheet = 2;
      d.pageOrder = 1;
      d.bookletPrint = 1;
      d.bookletPaperCode = 8;
    });
    ExpectGolden(prefix + "booklet", "document booklet\n" + pages);
    StoreSettings([](pcl::PclDevmode& d) { d.reverseOrder = 1; });
    ExpectGolden(prefix + "reverse", "document reverse\n" + pages);
  }

  std::size_t jobs_ = 0;

 private:
  PclQueue q_;
};

// A 64 x 32 picture in the test's folder: a checkerboard of 8-pixel squares over white.
inline void WritePicture(const std::string& file = "checks.png") {
  devicesim::PageImage picture;
  picture.width = 64;
  picture.height = 32;
  picture.rows.assign(picture.Stride() * picture.height, 0xFF);
  for (std::uint32_t y = 0; y < 16; ++y) picture.rows[y * picture.Stride() + (y / 8) % 2] = 0x00;
  devicesim::WritePng(picture, platform_testing::CurrentRoot() / file);
}

}  // namespace pcl_testing
