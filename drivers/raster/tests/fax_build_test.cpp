// The fax build of the core: its paper table and page geometry, resolutions, copies and records,
// with expectations from the fax paper table and the fax rules, not from the code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "build_column.h"
#include "driverrecord/settings.h"
#include "entries.h"
#include "client_address.h"
#include "fax_dialog.h"
#include "fax_job.h"
#include "fax_pipes.h"
#include "fax_system.h"
#include "fax_worker.h"
#include "fax_paper_table.h"
#include "fax_records.h"
#include "geometry.h"
#include "paper_table.h"
#include "placement.h"
#include "qx71xpgd/qx71xpgd.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/spooler_ports.h"
#include "settings.h"

namespace qx71xpgd {
namespace {

class FaxBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectBuild(DriverBuild::Fax);
    ClearJobState();
  }
  void TearDown() override { SelectBuild(DriverBuild::Printer); }
};

struct Freed {
  void operator()(void* p) const { std::free(p); }
};

// A fax PDEV's geometry for a paper code at `dpi`.
PageRecord Geometry(SHORT code, bool landscape, LONG dpi) {
  std::unique_ptr<FaxPdev, Freed> pdev(static_cast<FaxPdev*>(std::calloc(1, sizeof(FaxPdev))));
  InitDefaultRecord(pdev->Resolved.Record, false);
  pdev->PaperCount = BuildPaperTable({}, pdev->Papers);
  pdev->Resolved.PaperIndex = PaperIndexOfCode(std::span(pdev->Papers, pdev->PaperCount), code);
  pdev->Resolved.PaperCode = code;
  pdev->Resolved.Landscape = landscape;
  pdev->Page.Resolution = dpi;
  ComputePageGeometry(static_cast<Pdev&>(static_cast<PdevCore&>(*pdev)));
  return pdev->Page;
}

TEST_F(FaxBuild, PagesAreTheFaxLinesPlacedByTheirPapersOffsets) {
  struct Case {
    const char* paper;
    SHORT code;
    bool landscape;
    LONG dpi;
    LONG width, height, marginX, marginY, rotate;
  };
  const Case cases[] = {
      {"Letter", 3, false, 200, 1728, 2136, 50, 4, 0},    {"Letter", 3, true, 200, 2136, 1728, 4, 50, 1},
      {"Letter", 3, false, 400, 3456, 4272, 100, 8, 0},   {"Statement", 12, false, 200, 1036, 1728, 4, 50, 1},
      {"Statement", 12, true, 200, 1728, 1036, 50, 4, 0}, {"A5", 1, false, 200, 1102, 1728, 4, 72, 1},
      {"A5", 1, true, 200, 1728, 1102, 72, 4, 0},         {"A4", 0, false, 600, 5184, 6828, 216, 12, 0},
      {"Ledger", 11, false, 200, 2432, 3336, 152, 4, 0},  {"B4", 8, false, 200, 2048, 2802, 48, 4, 0},
  };
  for (const Case& c : cases) {
    const PageRecord page = Geometry(c.code, c.landscape, c.dpi);
    const char* what = c.landscape ? " landscape" : " portrait";
    EXPECT_EQ(page.BitmapWidth, c.width) << c.paper << what;
    EXPECT_EQ(page.BitmapHeight, c.height) << c.paper << what;
    EXPECT_EQ(page.RowMarginX, c.marginX) << c.paper << what;
    EXPECT_EQ(page.RowMarginY, c.marginY) << c.paper << what;
    EXPECT_EQ(page.BmpRotate, c.rotate) << c.paper << what;
  }
  // The page itself and its printable part for the engine: Letter is 8.5 × 11 inches.
  const PageRecord letter = Geometry(3, false, 200);
  EXPECT_EQ(letter.PageWidth, 1700);
  EXPECT_EQ(letter.PageHeight, 2200);
  EXPECT_EQ(letter.PrintableWidth, 1628);
  EXPECT_EQ(letter.PrintableHeight, 2128);
  EXPECT_EQ(letter.RowBytes, 216);
  EXPECT_EQ(FaxPaperOfCode(99).Code, 3);  // an unknown code is Letter's
}

// The fax bitmap is only the printable area, smaller than the page with its margins along the
// paper: the page starts at the bitmap's edge there rather than above or left of it (its rows
// would be lost), and is still centred across where the bitmap is wider.
TEST_F(FaxBuild, APageLongerThanTheBitmapStartsAtItsEdge) {
  for (const bool landscape : {false, true}) {
    PageRecord page = Geometry(3, landscape, 200);
    ASSERT_EQ(page.FitScale, 1);
    POINTL origin{0, 0};
    PlaceNupPage(page, origin);
    EXPECT_EQ(landscape ? origin.y : origin.x, 14) << landscape;
    EXPECT_EQ(landscape ? origin.x : origin.y, 0) << landscape;
  }
}

TEST_F(FaxBuild, ResolutionsInTwoStepsAndCopiesUpTo99) {
  const std::pair<SHORT, SHORT> qualities[] = {{300, 200}, {-3, 600},  {-4, 200},  {-1, 200},
                                               {-2, 400},  {400, 400}, {600, 600}, {0, 200}};
  for (const auto& [quality, dpi] : qualities) EXPECT_EQ(ResolutionOfQuality(quality), dpi) << quality;
  EXPECT_EQ(ResolutionIndexOfRecord(5), 0);
  EXPECT_EQ(ResolutionOfIndex(2), 600);

  for (const auto& [requested, stored] : {std::pair<DWORD, DWORD>{150, 99}, {0, 1}, {42, 42}}) {
    DWORD count = requested, out = 0;
    EXPECT_EQ(Escape(nullptr, SETCOPYCOUNT, sizeof count, &count, sizeof out, &out), 0u);
    EXPECT_EQ(out, stored) << requested;
  }
}

TEST_F(FaxBuild, DevmodeOfThePrinterFormIsReadInTheFaxLayout) {
  auto fax = std::make_unique<driverrecord::fax::DriverDevmode>();
  std::memset(fax.get(), 0, sizeof *fax);
  driverrecord::PublicChoices choices;
  choices.DeviceName = driverrecord::kDeviceName;
  choices.Paper.PaperSize = 1;
  driverrecord::FillPublicDevmode(fax.get(), choices);
  fax->Private.CommSettings.HttpPort = 8080;
  fax->Private.ExtendedSettings.FaxBrowser = 1;
  // The printer form's sizes in front of the fax layout's bytes.
  std::vector<BYTE> bytes(sizeof(driverrecord::DriverDevmode) + 16, 0xEE);
  std::memcpy(bytes.data(), fax.get(), sizeof *fax);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmDriverExtra = driverrecord::kPrivateSize;
  reinterpret_cast<driverrecord::DriverDevmode*>(bytes.data())->Private.Header.PrivateSize = driverrecord::kPrivateSize;

  auto read = std::make_unique<driverrecord::DriverDevmode>();
  ASSERT_TRUE(ReadCallerDevmode(*dm, *read));
  EXPECT_EQ(read->Private.CommSettings.HttpPort, 8080);
  EXPECT_EQ(read->Private.ExtendedSettings.FaxBrowser, 1);
  EXPECT_EQ(read->Private.AuthUserInfo.AppCollate, 0);
  Paper papers[kMaxPapers];
  const int count = BuildPaperTable({}, papers);
  EXPECT_TRUE(ValidateDevmode(*read, std::span(papers, count), false, u"missing.ini"));
  // Every fax paper is one of the build's own, the last of the table too.
  for (const SHORT size : {SHORT(1), SHORT(37), SHORT(20)}) {
    read->Public.dmPaperSize = size;
    EXPECT_TRUE(ValidateDevmode(*read, std::span(papers, count), false, u"missing.ini"));
    EXPECT_EQ(read->Public.dmPaperSize, size);
  }
  read->Public.dmPaperSize = 14;  // Folio: a printer paper only
  EXPECT_TRUE(ValidateDevmode(*read, std::span(papers, count), false, u"missing.ini"));
  EXPECT_EQ(read->Public.dmPaperSize, 9);
  read->Public.dmPaperSize = 1;

  // Written back in the fax form: 5096 bytes, nothing after them.
  WriteCallerDevmode(*read, *dm);
  EXPECT_EQ(dm->dmDriverExtra, driverrecord::kFaxPrivateSize);
  EXPECT_EQ(reinterpret_cast<driverrecord::fax::DriverDevmode*>(bytes.data())->Private.CommSettings.HttpPort, 8080);
  EXPECT_EQ(bytes[sizeof(driverrecord::fax::DriverDevmode)], 0xEE);

  dm->dmDriverExtra = driverrecord::kFaxPrivateSize - 1;
  EXPECT_FALSE(ReadCallerDevmode(*dm, *read));
}

TEST_F(FaxBuild, PdevOfTheFaxSizeEndsWithItsWorkersRecord) {
  auto fax = std::make_unique<driverrecord::fax::DriverDevmode>();
  std::memset(fax.get(), 0, sizeof *fax);
  driverrecord::fax::PrinterData record;
  driverrecord::InitDefaultPrinterData(record, true);
  driverrecord::CopyGroupsToDevmode(record, *fax);
  driverrecord::PublicChoices choices;
  choices.DeviceName = driverrecord::kDeviceName;
  choices.Paper.PaperSize = 1;
  choices.DriverVersion = driverrecord::kRendererDriverVersion;
  driverrecord::FillPublicDevmode(fax.get(), choices);
  fax->Public.dmPrintQuality = 300;
  fax->Public.dmCopies = 150;

  GDIINFO info{};
  DEVINFO devInfo{};
  WCHAR address[] = u"";
  DHPDEV handle = EnablePdev(&fax->Public, address, 0, nullptr, sizeof info, reinterpret_cast<ULONG*>(&info),
                             sizeof devInfo, &devInfo, nullptr, nullptr, nullptr);
  ASSERT_NE(handle, nullptr);
  Pdev* pdev = CheckedPdev(handle);
  ASSERT_NE(pdev, nullptr);
  EXPECT_EQ(pdev->Size, 21032u);
  EXPECT_EQ(pdev->DevId, 1);
  EXPECT_EQ(std::memcmp(TailSignatures(*pdev), "PHCTSDEV", 8), 0);
  EXPECT_EQ(reinterpret_cast<BYTE*>(&WorkerOf(*pdev)) + sizeof(FaxWorkerBlock), reinterpret_cast<BYTE*>(pdev) + 21032);
  EXPECT_EQ(pdev->Page.Resolution, 200);
  EXPECT_EQ(fax->Public.dmPrintQuality, 200);
  EXPECT_EQ(fax->Public.dmYResolution, 200);
  EXPECT_EQ(fax->Public.dmCopies, 1);  // out of the fax range: repaired
  EXPECT_EQ(fax->Public.dmFields, 0x15703u);
  EXPECT_EQ(info.ulHorzRes, 1628u);
  EXPECT_EQ(info.ulVertRes, 2128u);
  DisablePdev(handle);
  // A printer build's check refuses a fax PDEV's size.
}

TEST_F(FaxBuild, DialogueRunsOncePerJob) {
  auto pdev = std::unique_ptr<FaxPdev, Freed>(static_cast<FaxPdev*>(std::calloc(1, sizeof(FaxPdev))));
  Pdev& shared = static_cast<Pdev&>(static_cast<PdevCore&>(*pdev));
  shared.Resolved.Record.ExtendedSettings.FaxBrowser = 1;
  // With the block received, a second start of the job goes on without a dialogue (which, with
  // no worker anywhere, would take its full waits and cancel the job).
  FaxCommandReceived() = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(StartFaxJob(shared));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(FaxCommandReceived());
  FaxCommandReceived() = false;
}

TEST_F(FaxBuild, WithoutAWorkerAJobOfThisPcIsCancelledAndOneOfAnotherGoesToBrowserMode) {
  platform::ManualClock clock;
  SetFaxClock(&clock);
  struct Case {
    std::u16string client;
    bool goesOn;
  };
  const Case cases[] = {{OwnNameLike(u"0.0.0.0"), false}, {u"192.0.2.77", true}};
  for (const Case& c : cases) {
    ASSERT_FALSE(c.client.empty());
    auto pdev = std::unique_ptr<FaxPdev, Freed>(static_cast<FaxPdev*>(std::calloc(1, sizeof(FaxPdev))));
    Pdev& shared = static_cast<Pdev&>(static_cast<PdevCore&>(*pdev));
    shared.Resolved.Record.ExtendedSettings.FaxBrowser = 1;
    ClearJobState();
    std::copy(c.client.begin(), c.client.end(), JobState().ClientAddress);
    JobState().JobOpen = true;
    EXPECT_EQ(StartFaxJob(shared), c.goesOn);
    // Cancelled: the library's job is closed; browser mode: the page records say so.
    EXPECT_EQ(JobState().JobOpen, c.goesOn);
    EXPECT_EQ(shared.Resolved.Record.ExtendedSettings.FaxBrowser, c.goesOn ? 0 : 1);
  }
  SetFaxClock(nullptr);
}

TEST_F(FaxBuild, WorkerSuffixMeetsTheClientAddressOfAJobWithoutAMachineName) {
  // A job whose machine name cannot serve (no such queue here, or a name over 15 characters)
  // takes this PC's address, which is the worker's first suffix.
  WCHAR address[16] = {};
  EXPECT_FALSE(GetClientPCIPAddress(u"no such queue", 7, address, std::size(address)));
  EXPECT_EQ(std::u16string(address), OwnNameLike(u"0.0.0.0"));
}

TEST_F(FaxBuild, SystemQuestionsOfTheDialogue) {
  ASSERT_TRUE(platform_testing::AddPrinterDriver(u"Fax Driver", u"qx71xfgd.so"));
  HANDLE printer = platform_testing::AddPrintQueue(u"Fax", u"FILE:", u"Fax Driver");
  ASSERT_NE(printer, nullptr);
  // The fax send program lies beside the driver's rendering module.
  std::u16string program;
  ASSERT_TRUE(GetFaxProgramPath(printer, program));
  EXPECT_TRUE(program.ends_with(u"/QX71xFax.exe")) << platform::WideToUtf8(program);

  // 64-bit systems (NT 5.2 on) have a WOW64 system folder: 3 before version 6, else 4.
  const struct {
    DWORD platformId, major, minor;
    int kind;
  } systems[] = {{VER_PLATFORM_WIN32_NT, 6, 1, 4},      {VER_PLATFORM_WIN32_NT, 6, 0, 4},
                 {VER_PLATFORM_WIN32_NT, 5, 2, 3},      {VER_PLATFORM_WIN32_NT, 5, 1, 1},
                 {VER_PLATFORM_WIN32_NT, 5, 0, 0},      {VER_PLATFORM_WIN32_NT, 4, 0, 0},
                 {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0}};
  for (const auto& system : systems) {
    platform::VersionInfo version;
    version.platformId = system.platformId;
    version.major = system.major;
    version.minor = system.minor;
    ASSERT_TRUE(platform::SetVersionInfo(version));
    EXPECT_EQ(GetOsKind(), system.kind) << system.major << "." << system.minor;
  }
  // Journal printing is the print server rendering the job, on kinds 2 and 4 only.
  EXPECT_FALSE(IsEmfDespoolingOn(u"Fax"));
  ASSERT_EQ(platform_testing::SetServerRendering(printer), 0u);
  EXPECT_FALSE(IsEmfDespoolingOn(u"Fax"));  // the 9x system of the last row
  ASSERT_TRUE(platform::SetVersionInfo(platform::VersionInfo{}));
  EXPECT_TRUE(IsEmfDespoolingOn(u"Fax"));
  EXPECT_FALSE(IsEmfDespoolingOn(u"No Such Queue"));
  ClosePrinter(printer);
}

TEST_F(FaxBuild, ANewWorkerEndsThePreviousOne) {
  ASSERT_TRUE(platform_testing::AddPrinterDriver(u"Fax Driver", u"qx71xfgd.so"));
  HANDLE printer = platform_testing::AddPrintQueue(u"Fax", u"FILE:", u"Fax Driver");
  ASSERT_NE(printer, nullptr);
  ClosePrinter(printer);
  auto waitForCount = [](int count) {
    for (int i = 0; i < 500 && FaxWorkerCount().load() != count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return FaxWorkerCount().load();
  };
  const int before = FaxWorkerCount().load();
  FaxWorkerSource source;
  source.printerName = u"Fax";
  source.simpleMode = 1;
  FaxWorkerBlock first{}, second{};
  StartFaxDialogThread(source, first);
  EXPECT_NE(first.thread, nullptr);
  EXPECT_TRUE(std::u16string(first.programPath).ends_with(u"QX71xFax.exe"));
  EXPECT_EQ(waitForCount(before + 1), before + 1);
  // The second device context's worker takes over: the first one was told to end.
  StartFaxDialogThread(source, second);
  EXPECT_NE(second.thread, nullptr);
  EXPECT_EQ(waitForCount(before + 1), before + 1);
  EXPECT_EQ(SendThreadExit({OwnNameLike(u"0.0.0.0"), platform::PeerIsThisUser}), 0);
  EXPECT_EQ(waitForCount(before), before);
}

}  // namespace
}  // namespace qx71xpgd
