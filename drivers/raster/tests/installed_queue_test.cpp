// A queue installed the way a user installs one: "rundll32 printui.dll,PrintUIEntry /if" with the
// driver's INF, and nothing else stored by the test: its configuration module gives it its record
// and its default DEVMODE. It prints a PDF file and its test page through the driver to the device
// simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "gdiprint/run.h"
#include "gdiprint_testing/pdf_writer.h"
#include "platform/launcher.h"
#include "platform/spooler.h"
#include "platform/spooler_test_page.h"
#include "platform_testing/fresh_root.h"
#include "raster_testing/raster_queue.h"

namespace {

constexpr char16_t kInstalled[] = u"Front Desk";

constexpr char kInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
    "[Manufacturer]\r\n%Mfg%=Models,NTamd64\r\n"
    "[Models.NTamd64]\r\n\"Qel Raster\"=RASTER\r\n"
    "[RASTER.NTamd64]\r\nCopyFiles=RASTER.Files\r\nDataSection=Data\r\n"
    "[Data]\r\nDriverFile=qx71xpgd.so\r\nConfigFile=qx71xpui.so\r\nDataFile=qx71xprt.ini\r\n"
    "[RASTER.Files]\r\nqx71xprt.ini\r\n"
    "[Strings]\r\nMfg=\"Qel\"\r\n";

// The driver's modules are in the driver folder already (the fixture links them); the INF copies
// the driver's INI from the installation media and adds the driver and the queue.
class InstalledQueue : public raster_testing::DriverQueueTest {
 protected:
  InstalledQueue() : DriverQueueTest(kInstalled, {"qx71xprt.ini"}) {}

  void SetUp() override {
    DriverQueueTest::SetUp();
    const auto media = platform_testing::CurrentRoot() / "media";
    std::filesystem::create_directories(media);
    std::ofstream(media / "raster.inf", std::ios::binary) << kInf;
    std::ofstream(media / "qx71xprt.ini", std::ios::binary) << "[DeviceOption]\nDuplexUnit=1\n";
    ASSERT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/if", "/b", "Front Desk", "/f",
                                         (media / "raster.inf").string(), "/r", "IP_127.0.0.1", "/m", "Qel Raster"}),
              0);
  }
};

TEST_F(InstalledQueue, PrintsAPdfFileAndItsTestPage) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(kInstalled, &printer, nullptr));
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
  // The configuration module's driver default, and its record from INITIALIZE.
  const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(devmode, nullptr);
  EXPECT_EQ(devmode->dmDriverExtra, 4884);
  DWORD type = 0, size = 0;
  EXPECT_EQ(GetPrinterDataW(printer, u"PrinterDataSize", &type, reinterpret_cast<LPBYTE>(&needed), 4, &size), 0u);
  EXPECT_EQ(needed, 4896u);
  ClosePrinter(printer);

  const auto pdf = platform_testing::CurrentRoot() / "box.pdf";
  std::ofstream(pdf, std::ios::binary) << gdiprint_testing::OnePagePdf(200, 200, "0 100 100 100", "0 0 0");
  platform::gdi::PrinterDc dc(kInstalled, nullptr);
  gdiprint::PrintPdf(dc, pdf);
  const auto printed = Job(1);
  ASSERT_EQ(printed.pages.size(), 1u);
  const auto& rows = printed.pages[0].rows;
  EXPECT_NE(std::count(rows.begin(), rows.end(), std::uint8_t{0}), 0) << "the black box";

  platform::Process rundll32 = platform::StartProgram(platform_testing::BinaryFolder() / "rundll32",
                                                      {"printui.dll,PrintUIEntry", "/k", "/n", "Front Desk"});
  ASSERT_TRUE(rundll32);
  ASSERT_TRUE(rundll32.Wait());
  EXPECT_EQ(rundll32.ExitCode(), 0);
  const auto testPage = Job(2);
  EXPECT_EQ(testPage.pages.size(), 1u);
  const auto& commands = testPage.job.commands;
  EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](const devicesim::PjlCommand& c) {
    return c.command == "JOB" && c.name == "NAME" && c.value == "Test Page";
  }));
}

}  // namespace
