// DocumentPropertiesW on the PCL queues as an application calls it, the queues installed the way a
// user installs them: "rundll32 printui.dll,PrintUIEntry /if" with an INF that names pclui as the
// drivers' interface module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pclcommon/settings.h"
#include "platform/driver_file.h"
#include "platform/message_box.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"
#include "platform/spooler_test_page.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"

namespace {

constexpr char kInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
    "[Manufacturer]\r\n%Mfg%=Models,NTamd64\r\n"
    "[Models.NTamd64]\r\n\"Qel PCL5e\"=PCL5E\r\n\"Qel PCL XL\"=PCLXL\r\n"
    "[PCL5E.NTamd64]\r\nCopyFiles=PCL5E.Files\r\nDataSection=PCL5E.Data\r\n"
    "[PCL5E.Data]\r\nDriverFile=kodo5e.so\r\nConfigFile=pclui.so\r\nDataFile=kodo5e.ini\r\n"
    "[PCL5E.Files]\r\nkodo5e.ini\r\n"
    "[PCLXL.NTamd64]\r\nCopyFiles=PCLXL.Files\r\nDataSection=PCLXL.Data\r\n"
    "[PCLXL.Data]\r\nDriverFile=kodoxl.so\r\nConfigFile=pclui.so\r\nDataFile=kodoxl.ini\r\n"
    "[PCLXL.Files]\r\nkodoxl.ini\r\n"
    "[Strings]\r\nMfg=\"Qel\"\r\n";

constexpr LONG kDevmodeBytes = 220 + 5788;

struct Queue {
  const char* name;
  const char* model;
};
constexpr Queue kQueues[] = {{"PCL5e Desk", "Qel PCL5e"}, {"PCL XL Desk", "Qel PCL XL"}};

// The drivers' modules are in the driver folder (linked from the build), the INF and the INIs on
// the installation media; both queues are installed from them.
class PclDocumentPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto drivers =
        platform_testing::CurrentRoot() / "spooler" / "drivers" / platform_testing::NativeDriverEnvironment().folder;
    std::filesystem::create_directories(drivers);
    for (const auto& entry : std::filesystem::directory_iterator(platform_testing::BinaryFolder()))
      if (entry.is_regular_file() && entry.path().extension() == ".so")
        std::filesystem::create_symlink(entry.path(), drivers / entry.path().filename());
    const auto media = platform_testing::CurrentRoot() / "media";
    std::filesystem::create_directories(media);
    std::ofstream(media / "pcl.inf", std::ios::binary) << kInf;
    std::ofstream(media / "kodo5e.ini", std::ios::binary) << "[PJL]\r\nNup=0\r\n";
    std::ofstream(media / "kodoxl.ini", std::ios::binary) << "[PJL]\r\nNup=0\r\n";
    for (const Queue& queue : kQueues)
      ASSERT_EQ(platform::RunPrintUiEntry({"printui.dll,PrintUIEntry", "/if", "/b", queue.name, "/f",
                                           (media / "pcl.inf").string(), "/r", "FILE:", "/m", queue.model}),
                0)
          << queue.name;
  }

  static HANDLE Open(const Queue& queue) {
    std::u16string name = platform::Utf8ToWide(queue.name);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW everything{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(name.data(), &printer, &everything)) << queue.name;
    return printer;
  }
};

// An application asks the size, then the queue's DEVMODE: the drivers' defaults, named for the
// queue.
TEST_F(PclDocumentPropertiesTest, AnswersTheSizeAndTheQueuesDefault) {
  for (const Queue& queue : kQueues) {
    HANDLE printer = Open(queue);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0), kDevmodeBytes) << queue.name;
    auto out = std::make_unique<pcl::PclDevmode>();
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &out->pub, nullptr, DM_OUT_BUFFER), IDOK)
        << queue.name << " " << GetLastError();
    EXPECT_EQ(platform::WideToUtf8(out->pub.dmDeviceName), queue.name);
    EXPECT_EQ(out->pub.dmSize, 220);
    EXPECT_EQ(out->pub.dmDriverExtra, 5788);
    EXPECT_EQ(out->pub.dmDriverVersion, 0x501);
    EXPECT_EQ(out->pub.dmPrintQuality, 600);
    EXPECT_EQ(out->pub.dmTTOption, 3);
    EXPECT_EQ(out->privateSignature, 0x56495250u) << queue.name;
    EXPECT_EQ(out->economode, 2) << queue.name;
    ClosePrinter(printer);
  }
}

// The queue's own default (a user's choices stored with it) is the base an application's public
// fields are merged into; the private part stays the queue's.
TEST_F(PclDocumentPropertiesTest, MergesTheCallersPublicFieldsIntoTheQueuesDefault) {
  for (const Queue& queue : kQueues) {
    HANDLE printer = Open(queue);
    auto stored = std::make_unique<pcl::PclDevmode>();
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &stored->pub, nullptr, DM_OUT_BUFFER), IDOK);
    stored->economode = 1;
    stored->pub.dmCopies = 4;
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    auto* record = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    record->pDevMode = &stored->pub;
    ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0)) << GetLastError();

    // An application that knows only the public DEVMODE: landscape at 300 dpi.
    DEVMODEW application{};
    application.dmSize = 220;
    application.dmSpecVersion = 0x401;
    application.dmFields = DM_ORIENTATION | DM_PRINTQUALITY;
    application.dmOrientation = 2;
    application.dmPrintQuality = 300;
    auto out = std::make_unique<pcl::PclDevmode>();
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, &out->pub, &application, DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK)
        << queue.name;
    EXPECT_EQ(out->pub.dmOrientation, 2) << queue.name;
    EXPECT_EQ(out->pub.dmPrintQuality, 300) << queue.name;
    EXPECT_EQ(out->pub.dmCopies, 4) << queue.name;
    EXPECT_EQ(out->economode, 1) << queue.name;
    EXPECT_EQ(out->privateSignature, 0x56495250u) << queue.name;
    ClosePrinter(printer);
  }
}

// A caller's output buffer smaller than the DEVMODE is never written.
TEST_F(PclDocumentPropertiesTest, RefusesAnOutputSmallerThanTheDevmode) {
  HANDLE printer = Open(kQueues[0]);
  std::u16string name = platform::Utf8ToWide(kQueues[0].name);
  const platform::DriverFile module = platform::DriverFile::ConfigurationOf(printer);
  const auto sheets = module.Bind<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  ASSERT_NE(sheets, nullptr);
  auto small = std::make_unique<BYTE[]>(220);
  std::memset(small.get(), 0x5A, 220);
  DOCUMENTPROPERTYHEADER header{
      sizeof header, 0, printer, name.data(), nullptr, reinterpret_cast<DEVMODEW*>(small.get()), 220, DM_OUT_BUFFER};
  EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(header.cbOut, static_cast<DWORD>(kDevmodeBytes));
  EXPECT_TRUE(std::all_of(small.get(), small.get() + 220, [](BYTE b) { return b == 0x5A; }));
  ClosePrinter(printer);
}

}  // namespace
