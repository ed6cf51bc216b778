// Jobs printed through the host to the device simulator: the PJL fields and the decoded pages
// against boxes placed by the sheet's rules (cell origins, margins and binding shifts worked out
// by hand from the paper sizes).
#include <gtest/gtest.h>

#include <cstring>

#include "platform/module.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "platformgdi/driver_entries.h"
#include "platformgdi/printer_dc.h"
#include "raster_testing/raster_queue.h"
#include "tavugate/tavugate.h"

namespace {

using raster_testing::DefaultRecord;
using raster_testing::DevmodeOf;
using raster_testing::kQueue;

class RasterPrint : public raster_testing::RasterQueueTest {
 protected:
  // The queue's device user "dave" with its password, in the authentication library's store.
  void StoreDeviceUser() { raster_testing::StoreDeviceUser(GetDevice(), printer_, kQueue, HttpPort()); }
  void ExpectTwoUpSheets();
};

// The black box's corners on a decoded page: its first and last black pixel along its
// diagonal's row and column, which the test names by hand.
bool Black(const devicesim::PageImage& page, std::uint32_t x, std::uint32_t y) { return !page.White(x, y); }

void ExpectBox(const devicesim::PageImage& page, LONG left, LONG top, LONG right, LONG bottom, const char* what) {
  EXPECT_TRUE(Black(page, left, top)) << what;
  EXPECT_TRUE(Black(page, right - 1, bottom - 1)) << what;
  EXPECT_FALSE(Black(page, left - 1, top)) << what;
  EXPECT_FALSE(Black(page, left, top - 1)) << what;
  EXPECT_FALSE(Black(page, right, bottom - 1)) << what;
  EXPECT_FALSE(Black(page, right - 1, bottom)) << what;
}

constexpr const char* kBoxPage = "page\nfillrect 0 0 200 200\nendpage\n";

// One document of one page a DEVMODE, a ResetDC before each page after the first; each page
// black from its origin over `box` pixels (0: nothing drawn, -1: the whole logical page).
struct PageToPrint {
  const DEVMODEW* devmode;
  LONG box;
};

void PrintPages(const std::vector<PageToPrint>& pages) {
  platform::gdi::PrinterDc dc(kQueue, pages.front().devmode);
  dc.StartDoc(u"pages");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) dc.Reset(*pages[i].devmode);
    dc.StartPage();
    const LONG box = pages[i].box;
    if (box > 0) dc.PatBlt(0, 0, box, box, 0x00);  // BLACKNESS
    if (box < 0) dc.PatBlt(0, 0, dc.DeviceCaps(platform::gdi::HORZRES), dc.DeviceCaps(platform::gdi::VERTRES), 0x00);
    dc.EndPage();
  }
  dc.EndDoc();
}

TEST_F(RasterPrint, A4PageAt600DpiReachesTheDeviceAtItsSize) {
  Store(*DefaultRecord(), 9);
  Print(std::string("brush solid 000000\ndocument one\n") + kBoxPage + "enddoc\n");
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.pages[0].width, 4992u);
  EXPECT_EQ(job.pages[0].height, 7040u);
  EXPECT_EQ(job.job.Setting("PAPER"), "A4");
  EXPECT_EQ(job.job.Setting("ORIENTATION"), "PORTRAIT");
  EXPECT_EQ(job.job.Setting("RESOLUTION"), "600");
  EXPECT_EQ(job.job.language, "GDIP");
  // One page a sheet, unscaled: centred by (4992 − 4960) / 2 and (7040 − 7015) / 2, then the
  // 108-pixel margins of the physical page.
  ExpectBox(job.pages[0], 16 + 108, 12 + 108, 16 + 108 + 200, 12 + 108 + 200, "box");
}

// Three box pages printed two a sheet: side by side on landscape sheets.
void RasterPrint::ExpectTwoUpSheets() {
  auto record = DefaultRecord();
  record->LayoutSettings.NupLayout = 1;
  Store(*record, 9);
  Print(std::string("brush solid 000000\ndocument two\n") + kBoxPage + kBoxPage + kBoxPage + "enddoc\n");
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 2u) << "three pages make two sheets";
  for (const auto& sheet : job.pages) {
    EXPECT_EQ(sheet.width, 7040u);
    EXPECT_EQ(sheet.height, 4992u);
  }
  // Scale 693: pages of 3287 × 4711 pixels in cells of 3520, centred by 8 and 32.
  ExpectBox(job.pages[0], 8 + 108, 32 + 108, 8 + 108 + 200, 32 + 108 + 200, "page 1");
  ExpectBox(job.pages[0], 3528 + 108, 32 + 108, 3528 + 108 + 200, 32 + 108 + 200, "page 2");
  ExpectBox(job.pages[1], 8 + 108, 32 + 108, 8 + 108 + 200, 32 + 108 + 200, "page 3");
  EXPECT_FALSE(Black(job.pages[1], 3528 + 108, 32 + 108)) << "the second sheet has one page";
}

TEST_F(RasterPrint, TwoUpPutsPagesSideBySideOnALandscapeSheet) { ExpectTwoUpSheets(); }

// Through a queue the spooler renders, the application's DC answers the sheet's scaled page as the
// direct one does, so the despool program puts the pages where direct printing does.
TEST_F(RasterPrint, TwoUpThroughTheJournalQueueLandsAsDirect) {
  ASSERT_EQ(platform_testing::SetServerRendering(printer_), 0u);
  ExpectTwoUpSheets();
}

TEST_F(RasterPrint, DuplexFrontMarginMovesFrontsDown) {
  auto record = DefaultRecord();
  record->LayoutSettings.Duplex = 1;
  record->LayoutSettings.BindingSide = 0;
  record->LayoutSettings.MarginInches = 0;
  record->LayoutSettings.FrontMargin = 100;
  Store(*record, 9);
  Print(std::string("brush solid 000000\ndocument duplex\n") + kBoxPage + "enddoc\n");
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.job.Setting("DUPLEX"), "ON");
  // (100 × 600 + 127) / 254 = 236 rows below the unshifted place.
  ExpectBox(job.pages[0], 16 + 108, 12 + 108 + 236, 16 + 108 + 200, 12 + 108 + 236 + 200, "front");
}

TEST_F(RasterPrint, CustomPaperIsSentAsCustom) {
  auto record = DefaultRecord();
  record->CustomPaperTotal = 1;
  record->PaperSettings.CustomPaperCount = 1;
  record->CustomPapers[0] = {257, 0, 1500, 2000, {}};
  std::memcpy(record->CustomPapers[0].Name, u"Card", 10);
  Store(*record, 257);
  Print("document custom\npage\nendpage\nenddoc\n");
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.job.Setting("PAPER"), "CUSTOM");
  // 150 × 200 mm: ((6 × 1500 × 1000 / 2539) + 31) / 32 × 32 = 3552, likewise 4736.
  EXPECT_EQ(job.pages[0].width, 3552u);
  EXPECT_EQ(job.pages[0].height, 4736u);
}

TEST_F(RasterPrint, DuplexPaperChangeInsertsTheBlankBack) {
  auto record = DefaultRecord();
  record->LayoutSettings.Duplex = 1;
  auto letter = DevmodeOf(*record, 1);
  auto legal = DevmodeOf(*record, 5);
  Store(*record, *letter);
  PrintPages({{&letter->Public, 100}, {&legal->Public, 100}});
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 3u);
  EXPECT_EQ(job.pages[1].width, job.pages[0].width) << "the blank back has page 1's size";
  EXPECT_EQ(job.pages[1].height, 6624u);  // Letter: (6 × 2790 × 1000 / 2539 + 31) / 32 × 32
  EXPECT_EQ(job.pages[2].height, 8416u);  // Legal
  const auto& blank = job.pages[1];
  EXPECT_TRUE(std::all_of(blank.rows.begin(), blank.rows.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

TEST_F(RasterPrint, DuplexBackInTheOtherOrientationIsTurnedToItsFront) {
  auto record = DefaultRecord();
  record->LayoutSettings.Duplex = 1;
  auto portrait = DevmodeOf(*record, 9);
  auto landscape = DevmodeOf(*record, 9, true);
  Store(*record, *portrait);
  PrintPages({{&portrait->Public, 0}, {&landscape->Public, 0}, {&landscape->Public, 0}});
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 3u);
  ASSERT_EQ(job.job.blocks.size(), 3u);
  // Later pages of the job are laid out on the first page's portrait sheet. The cover
  // orientation is repaired to the page orientation (1): a landscape back of a portrait front is
  // sent with rotation 1 (turned by its paper, left for A4) and its orientation unchanged.
  EXPECT_EQ(job.pages[0].width, 4992u);
  EXPECT_EQ(job.job.blocks[0].settings.at("ORIENTATION"), "PORTRAIT");
  EXPECT_EQ(job.pages[1].width, 7040u);
  EXPECT_EQ(job.pages[1].height, 4992u);
  EXPECT_EQ(job.job.blocks[1].settings.at("ORIENTATION"), "PORTRAIT");
  // The next front, landscape unlike the first page, is turned right (edge 1: rotation 3) and
  // its rotation value makes it landscape.
  EXPECT_EQ(job.pages[2].width, 7040u);
  EXPECT_EQ(job.job.blocks[2].settings.at("ORIENTATION"), "LANDSCAPE");
}

TEST_F(RasterPrint, ResetKeepsTheJobAndItsFirstLayout) {
  auto record = DefaultRecord();
  record->LayoutSettings.NupLayout = 1;
  auto twoUp = DevmodeOf(*record, 9);
  record->LayoutSettings.NupLayout = 0;
  auto single = DevmodeOf(*record, 9);
  Store(*record, *twoUp);
  PrintPages({{&twoUp->Public, 200}, {&single->Public, 200}});
  const auto job = Job();  // waits for the device to hold the job
  ASSERT_EQ(Sim().Raw().Jobs().size(), 1u);
  ASSERT_EQ(job.pages.size(), 1u) << "page 2 joins page 1's sheet";
  ExpectBox(job.pages[0], 3528 + 108, 32 + 108, 3528 + 108 + 200, 32 + 108 + 200, "page 2");
}

TEST_F(RasterPrint, ATurnedPageStaysInItsCellOfTheFirstSheet) {
  auto record = DefaultRecord();
  record->LayoutSettings.NupLayout = 1;
  auto portrait = DevmodeOf(*record, 9);
  auto landscape = DevmodeOf(*record, 9, true);
  Store(*record, *portrait);
  PrintPages({{&portrait->Public, 0}, {&landscape->Public, -1}});  // page 2 black all over
  const auto job = Job();
  ASSERT_EQ(job.pages.size(), 1u);
  const auto& sheet = job.pages[0];
  // Every black pixel lies in the right half of the sheet, within the physical page's margins.
  std::uint32_t left = sheet.width, right = 0, top = sheet.height, bottom = 0;
  for (std::uint32_t y = 0; y < sheet.height; ++y)
    for (std::uint32_t x = 0; x < sheet.width; ++x)
      if (Black(sheet, x, y))
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_LT(left, right) << "nothing drawn";
  EXPECT_GE(left, 3520u + 108);
  EXPECT_LT(right, sheet.width - 108);
  EXPECT_GE(top, 108u);
  EXPECT_LT(bottom, sheet.height - 108);
}

TEST_F(RasterPrint, ARebuiltDevmodeGoesBackWithoutThePassword) {
  StoreDeviceUser();
  auto record = DefaultRecord();
  record->LayoutSettings.NupLayout = 3;
  Store(*record, 9);
  platform::Library driver = platform::Library::LoadFrom(DriverFolder(), "qx71xpgd.dll");
  ASSERT_TRUE(static_cast<bool>(driver));
  DRVENABLEDATA table{};
  ASSERT_TRUE(driver.Bind<PFN_DrvEnableDriver>("DrvEnableDriver")(DDI_DRIVER_VERSION_HOST, sizeof table, &table));
  PFN_DrvEnablePDEV enable = nullptr;
  PFN_DrvDisablePDEV disable = nullptr;
  for (ULONG i = 0; i < table.c; ++i) {
    auto entry = reinterpret_cast<void (*)()>(table.pdrvfn[i].pfn);
    if (table.pdrvfn[i].iFunc == INDEX_DrvEnablePDEV) enable = reinterpret_cast<PFN_DrvEnablePDEV>(entry);
    if (table.pdrvfn[i].iFunc == INDEX_DrvDisablePDEV) disable = reinterpret_cast<PFN_DrvDisablePDEV>(entry);
  }
  ASSERT_NE(enable, nullptr);
  // A DEVMODE of another spec version is replaced by the queue's settings and its device user.
  auto devmode = DevmodeOf(*DefaultRecord(), 9);
  devmode->Public.dmSpecVersion = 0x400;
  GDIINFO info{};
  DEVINFO devInfo{};
  std::u16string address = kQueue + u", IP_127.0.0.1", name = kQueue;
  DHPDEV pdev = enable(&devmode->Public, address.data(), 0, nullptr, sizeof info, reinterpret_cast<ULONG*>(&info),
                       sizeof devInfo, &devInfo, nullptr, name.data(), printer_);
  ASSERT_NE(pdev, nullptr);
  disable(pdev);
  EXPECT_EQ(devmode->Public.dmSpecVersion, 0x401);
  EXPECT_EQ(devmode->Private.LayoutSettings.NupLayout, 3) << "the queue's settings";
  EXPECT_EQ(std::u16string(devmode->Private.AuthUserInfo.User.UserName), u"dave");
  const auto& password = devmode->Private.AuthUserInfo.Password;
  EXPECT_TRUE(std::all_of(std::begin(password), std::end(password), [](WCHAR c) { return c == 0; }));
}

TEST_F(RasterPrint, CancelledJobLeavesTheNextJobWholeAndAlone) {
  Store(*DefaultRecord(), 9);
  {
    platform::gdi::PrinterDc dc(kQueue, nullptr);
    dc.StartDoc(u"cancelled");
    dc.StartPage();
    dc.PatBlt(0, 0, 100, 100, 0x00);
    dc.EndPage();
    dc.AbortDoc();
  }
  Print(std::string("brush solid 000000\ndocument after\n") + kBoxPage + "enddoc\n");
  ASSERT_TRUE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(60)));
  const auto jobs = Sim().Raw().Jobs();
  const auto job = devicesim::DecodeHostJob(jobs.back().bytes, GetDevice().Snapshot());
  ASSERT_EQ(job.pages.size(), 1u);
  std::vector<std::string> names;
  for (const auto& command : job.job.commands)
    if (command.command == "JOB") names.push_back(command.value);
  EXPECT_EQ(names, std::vector<std::string>{"after"});
}

TEST_F(RasterPrint, SecondJobWhileOneIsOpenIsRefusedBusy) {
  Store(*DefaultRecord(), 9);
  platform::gdi::PrinterDc first(kQueue, nullptr);
  platform::gdi::PrinterDc second(kQueue, nullptr);
  first.StartDoc(u"first");
  try {
    second.StartDoc(u"second");
    ADD_FAILURE() << "a second job joined the open one";
  } catch (const platform::gdi::DcError&) {
  }
  first.StartPage();
  first.PatBlt(0, 0, 100, 100, 0x00);
  first.EndPage();
  first.EndDoc();
  const auto job = Job();
  EXPECT_EQ(job.pages.size(), 1u);
}

TEST_F(RasterPrint, PreambleOpensASecurePrintJob) {
  StoreDeviceUser();
  WriteDriverIni("[DeviceOption]\nDuplexUnit=1\n[HeaterOn]\nHeaterOnCommandSend=1\n");
  auto record = DefaultRecord();
  record->AuthUserInfo.SecurePrint = 1;
  std::memcpy(record->AuthUserInfo.User.UserName, u"dave", 8);
  Store(*record, 9);
  Print(std::string("brush solid 000000\ndocument secure\n") + kBoxPage + "enddoc\n");
  const std::string bytes = RawJob();
  const std::string preamble =
      "\x1B%-12345X@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET SECURITY = ON\r\n@PJL COMMENT \x1B%-12345X@PJL";
  EXPECT_EQ(bytes.substr(0, preamble.size()), preamble);
  EXPECT_EQ(bytes.find("@PJL COMMENT", preamble.size()), std::string::npos) << "once a job";
  const auto job = devicesim::DecodeHostJob(bytes, GetDevice().Snapshot());
  EXPECT_EQ(job.pages.size(), 1u);
  EXPECT_EQ(job.job.Setting("USERNAME"), "dave");
}

// Secure printing asked for with no device user: the job goes out unsecured, with or without the
// preamble.
TEST_F(RasterPrint, SecurePrintWithoutAUserGoesOutUnsecured) {
  for (const bool preamble : {false, true}) {
    WriteDriverIni(preamble ? "[HeaterOn]\nHeaterOnCommandSend=1\n" : "");
    auto record = DefaultRecord();
    record->AuthUserInfo.SecurePrint = 1;
    Store(*record, 9);
    Print(std::string("brush solid 000000\ndocument nobody\n") + kBoxPage + "enddoc\n");
    const std::string bytes = RawJob(preamble ? 2 : 1);
    EXPECT_NE(bytes.find("\r\n@PJL SET SECURITY = OFF\r\n@PJL JOB NAME"), std::string::npos) << preamble;
    EXPECT_EQ(bytes.find("SECURITY = ON"), std::string::npos) << preamble;
    EXPECT_EQ(bytes.find("USERNAME"), std::string::npos) << preamble;
  }
}

// The whole PJL of a one-page job with the record's defaults, written out by hand: the job lines,
// the page lines of A4 at 600 dpi, one data block, the end. This computer's name and address
// stand as placeholders; the block's bytes are cut out after its length is checked.
TEST_F(RasterPrint, AJobsPjlIsTheExpectedText) {
  Store(*DefaultRecord(), 9);
  Print(std::string("brush solid 000000\ndocument golden\n") + kBoxPage + "enddoc\n");
  std::string pjl = RawJob();
  const std::string lengthLine = "@PJL SET GDILENGTH = ";
  const std::size_t at = pjl.find(lengthLine);
  ASSERT_NE(at, std::string::npos);
  const std::size_t data = pjl.find("PICDATA[", at);
  ASSERT_NE(data, std::string::npos);
  const std::size_t length = std::stoul(pjl.substr(at + lengthLine.size()));
  ASSERT_LE(data + 8 + length + 3, pjl.size());
  EXPECT_EQ(pjl.substr(data + 8 + length, 3), "]\r\n");
  pjl.replace(data + 8, length, "<data>");
  pjl.replace(at + lengthLine.size(), pjl.find("\r\n", at) - at - lengthLine.size(), "<n>");
  for (const std::string line : {"@PJL SET OUTPUTPC = ", "@PJL SET SENDERIP = "}) {
    const std::size_t value = pjl.find(line);
    if (value == std::string::npos) continue;  // left out when the system does not know it
    const std::size_t start = value + line.size();
    pjl.replace(start, pjl.find("\r\n", start) - start, "<this>");
  }
  const std::string expected =
      "\x1B%-12345X@PJL \r\n"
      "@PJL ENTER LANGUAGE = GDIP\r\n"
      "@PJL SET SECURITY = OFF\r\n"
      "@PJL JOB NAME = \"golden\"\r\n"
      "@PJL SET COPIES = 1\r\n"
      "@PJL SET DUPLEX = OFF\r\n"
      "@PJL SET FINISH = NONE\r\n"
      "@PJL SET STACK       = OFF\r\n"
      "@PJL SET RESOLUTION  = 600\r\n"
      "@PJL SET ECONOMODE   = OFF\r\n"
      "@PJL SET OUTPUTORDER = NORMAL\r\n"
      "@PJL SET OUTBIN      = UPPER\r\n"
      "@PJL SET OUTPUTPC = <this>\r\n"
      "@PJL SET SENDERIP = <this>\r\n"
      "@PJL SET IMAGEFORMAT = MMR\r\n"
      "@PJL SET CRISSCROSS = OFF\r\n"
      "@PJL SET INTRAY = AUTO\r\n"
      "@PJL SET MEDIATYPE = PLAIN\r\n"
      "@PJL SET PAPERWIDTH = 4992\r\n"
      "@PJL SET PAPERLENGTH = 7040\r\n"
      "@PJL SET ORIENTATION = PORTRAIT\r\n"
      "@PJL SET PAPER = A4\r\n"
      "@PJL SET GDILENGTH = <n>\r\n"
      "PICDATA[<data>]\r\n"
      "@PJL EOJ\r\n"
      "\x1B%-12345X";
  EXPECT_EQ(pjl, expected);
  // The device takes the job and its page.
  const auto job = Job();
  EXPECT_EQ(job.pages.size(), 1u);
}

}  // namespace
