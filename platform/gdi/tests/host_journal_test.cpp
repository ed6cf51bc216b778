// Journal printing: on a queue the spooler renders, the application's DC writes journal pages into
// the job; the despooler plays them on the driver. The driver sees what it sees when the same page
// is printed directly, fitted from the recorded page size to its own.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "platform/registry.h"
#include "host/journal.h"
#include "platformgdi/dc_objects.h"
#include "platformgdi/despool.h"
#include "platformgdi_testing/recorder_queue.h"
#include "platform_testing/spooler_ports.h"

using namespace platformgdi_testing;
using namespace platform::gdi;

namespace {

class JournalHostTest : public RecorderQueueTest {
 protected:
  void Despooled(DWORD on) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kQueue.c_str(), &printer, &administer));
    EXPECT_EQ(platform_testing::SetServerRendering(printer, on != 0), DWORD(ERROR_SUCCESS));
    ClosePrinter(printer);
  }

  // One page of lines, shapes, a hatched fill and text, in coordinates times `k`; curves only where
  // asked, since they are flattened when recorded and a fitted page keeps the recorded segments.
  static void Script(PrinterDc& dc, LONG k, bool curves) {
    dc.StartDoc(u"Doc");
    dc.StartPage();
    dc.SelectBrush({LogBrush::Kind::kSolid, 0x0000FF});
    dc.PatBlt(10 * k, 10 * k, 100 * k, 50 * k, ROP3_PATCOPY);
    dc.SelectBrush({LogBrush::Kind::kHatch, 0x000000, HS_CROSS});
    dc.Rectangle(20 * k, 80 * k, 120 * k, 140 * k);
    if (curves) dc.Ellipse(150 * k, 80 * k, 250 * k, 160 * k);
    dc.MoveTo(0, 0);
    dc.LineTo(300 * k, 200 * k);
    LOGFONTW lf{};
    lf.lfHeight = -12 * k;
    dc.SelectFont(lf);
    const std::u16string text = u"Journal";
    dc.TextOut(30 * k, 200 * k, 0, nullptr, text.c_str(), UINT(text.size()), nullptr);
    // Red on an opaque yellow box.
    dc.SetTextColor(0x0000FF);
    dc.SetBkColor(0x00FFFF);
    const RECTL box{200 * k, 200 * k, 280 * k, 230 * k};
    dc.TextOut(210 * k, 205 * k, ETO_OPAQUE, &box, text.c_str(), UINT(text.size()), nullptr);
    dc.EndPage();
    dc.EndDoc();
  }

  // The driver's calls from StartDoc to EndDoc, job ids left out. On a fitted page what a line may
  // touch is widened outward by a pixel, so a line's bounds are left out there too.
  static std::string Document(const std::string& log, bool fitted = false) {
    const std::size_t from = log.find("DrvStartDoc"), to = log.find("DrvDisableSurface", from);
    if (from == std::string::npos) return log;
    std::string document = std::regex_replace(log.substr(from, to - from), std::regex("job=[0-9]+"), "job=N");
    return fitted ? std::regex_replace(document, std::regex(R"((DrvLineTo .*) bounds=\([-0-9,]+\))"), "$1") : document;
  }

  std::string Direct(LONG k, bool curves) {
    {
      PrinterDc dc(kQueue, nullptr);
      Script(dc, k, curves);
    }
    return Take();
  }

  // The script printed on the despooled queue, the application's driver set up with `page`, the
  // despool program's with `despoolerPage`: what the despool program's driver was called with.
  std::string Journaled(const std::string& page, const std::string& despoolerPage, LONG k, bool curves) {
    Despooled(1);
    Configure(page);
    const std::filesystem::path log = platform_testing::CurrentRoot() / "despooler.log";
    {
      PrinterDc dc(kQueue, nullptr);
      // The despool program's driver reads its settings from the environment it inherits.
      ::setenv("GDIRECORDER", (despoolerPage + ";log=" + log.string()).c_str(), 1);
      Script(dc, k, curves);
      ::unsetenv("GDIRECORDER");
    }
    const std::string recording = Take();
    EXPECT_NE(recording.find("DrvEnablePDEV address=\"<port>\""), std::string::npos) << recording;
    EXPECT_EQ(recording.find("DrvEnableSurface"), std::string::npos) << recording;
    EXPECT_EQ(recording.find("DrvStartDoc"), std::string::npos) << recording;
    std::ifstream in(log);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // A job of `pages` pages of one filled rectangle each, framed as a journal DC frames them.
  static std::vector<BYTE> Job(int pages) {
    Operation op;
    op.bounds = {10, 10, 60, 40};
    op.what = BlitOp{{10, 10, 60, 40}, BYTE(ROP3_PATCOPY)};
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    std::vector<BYTE> job;
    for (int i = 0; i < pages; ++i)
      AppendJournalFrame(job, {400, 300}, {reinterpret_cast<const BYTE*>(&devmode), sizeof devmode}, {op});
    return job;
  }

  DWORD Despool(
      const std::vector<BYTE>& job, std::function<bool()> cancelled = [] { return false; }) {
    return DespoolJournal(kQueue, u"Doc", job, cancelled, [this](const std::string& line) { logged_ += line + "\n"; });
  }
  std::string logged_;
};

// Two processes: the application records and spools, the spooler's despool program plays the job,
// as the local system account.
TEST_F(JournalHostTest, AJournalPagePlaysAsTheDirectPage) {
  Configure("page=400x300;account=1");
  const std::string direct = Document(Direct(1, true));
  const std::string journaled = Document(Journaled("page=400x300;account=1", "page=400x300;account=1", 1, true));
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(direct.find(std::string(" account=") + user->pw_name + "\n"), std::string::npos) << direct;
  EXPECT_NE(journaled.find(" account=SYSTEM\n"), std::string::npos) << journaled;
  const std::regex account(" account=[^\n]*");
  EXPECT_EQ(std::regex_replace(journaled, account, ""), std::regex_replace(direct, account, ""));
  EXPECT_NE(journaled.find("opaque=(200,200,280,230) fore=FF0000 back=FFFF00 extra=null"), std::string::npos)
      << journaled;
  EXPECT_EQ(Jobs(), 0u);  // the journal job and the despooler's own are done
}

// Recorded at twice the despooler's page size: every coordinate, and the font, halves.
TEST_F(JournalHostTest, AJournalPageIsFittedToTheDriversPage) {
  Configure("page=400x300");
  const std::string direct = Document(Direct(1, false), true);
  EXPECT_EQ(Document(Journaled("page=800x600", "page=400x300", 2, false), true), direct);
}

// The application cancels its job while the despool program plays it: the program ends the
// document as aborted and the application's EndDoc reports the cancel.
TEST_F(JournalHostTest, ACancelFromTheApplicationStopsTheDespooler) {
  Despooled(1);
  const std::filesystem::path log = platform_testing::CurrentRoot() / "despooler.log";
  PrinterDc dc(kQueue, nullptr);
  const DWORD job = dc.StartDoc(u"Doc");
  for (int page = 0; page < 300; ++page) {
    dc.StartPage();
    dc.SelectBrush({LogBrush::Kind::kHatch, 0x000000, HS_CROSS});
    dc.Rectangle(20, 20, 380, 280);
    dc.EndPage();
  }
  std::thread canceller([&] {
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(kQueue.c_str(), &printer, nullptr));
    // Until the despool program has started its own document on the queue.
    while (Jobs() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(SetJobW(printer, job, 0, nullptr, JOB_CONTROL_CANCEL)) << GetLastError();
    ClosePrinter(printer);
  });
  ::setenv("GDIRECORDER", ("log=" + log.string()).c_str(), 1);
  try {
    dc.EndDoc();
    ADD_FAILURE() << "EndDoc succeeded";
  } catch (const DcError& e) {
    EXPECT_EQ(e.Error(), DWORD(ERROR_PRINT_CANCELLED)) << e.what();
  }
  ::unsetenv("GDIRECORDER");
  canceller.join();
  std::ifstream in(log);
  const std::string played{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(played.find("DrvEndDoc fl=1 aborted"), std::string::npos) << played;
  EXPECT_EQ(Jobs(), 0u);
}

// ResetDC between pages: the application's DC takes the new page size, the despool program's DC is
// reset to the same DEVMODE before the page that follows, and the page plays unfitted.
TEST_F(JournalHostTest, AResetBetweenPagesResetsTheDespoolersDc) {
  Despooled(1);
  Configure("page=400x300");
  const std::filesystem::path log = platform_testing::CurrentRoot() / "despooler.log";
  {
    PrinterDc dc(kQueue, nullptr);
    ::setenv("GDIRECORDER", ("page=400x300;log=" + log.string()).c_str(), 1);
    dc.StartDoc(u"Doc");
    dc.StartPage();
    dc.EndPage();
    DEVMODEW landscape{};
    landscape.dmSize = sizeof landscape;
    landscape.dmOrientation = 2;
    dc.Reset(landscape);
    EXPECT_EQ(dc.DeviceCaps(HORZRES), 300);
    dc.StartPage();
    dc.SelectBrush({LogBrush::Kind::kSolid, 0});
    dc.PatBlt(250, 350, 50, 50, ROP3_PATCOPY);
    dc.EndPage();
    dc.EndDoc();
    ::unsetenv("GDIRECORDER");
  }
  std::ifstream in(log);
  const std::string played{std::istreambuf_iterator<char>(in), {}};
  const std::size_t first = played.find("DrvSendPage"), reset = played.find("DrvResetPDEV");
  ASSERT_NE(reset, std::string::npos) << played;
  EXPECT_LT(first, reset) << played;
  EXPECT_NE(played.find("DrvEnableSurface 400x300"), std::string::npos) << played;
  EXPECT_LT(played.find("orientation=2", first), reset) << played;
  EXPECT_NE(played.find("DrvEnableSurface 300x400", reset), std::string::npos) << played;
  EXPECT_NE(played.find("(250,350,300,400)", reset), std::string::npos) << played;
  EXPECT_EQ(Jobs(), 0u);
}

TEST_F(JournalHostTest, ACancelEndsTheDocumentAbortedAndADamagedJobFailsAlone) {
  const std::vector<BYTE> job = Job(1), twoPages = Job(2);
  int asked = 0;
  EXPECT_EQ(Despool(twoPages, [&] { return ++asked == 2; }), DWORD(ERROR_PRINT_CANCELLED));
  std::string log = Take();
  EXPECT_EQ(log.find("DrvSendPage"), log.rfind("DrvSendPage")) << log;  // the first page only
  EXPECT_NE(log.find("DrvEndDoc fl=1 aborted"), std::string::npos) << log;

  // A page cut short, a page whose operation names no kind, a DEVMODE whose driver part runs past
  // its bytes and one shorter than a DEVMODEW.
  constexpr std::size_t kDevmode = 8, kPage = kDevmode + 4 + sizeof(DEVMODEW) + 4;
  std::vector<BYTE> cut(job.begin(), job.end() - 7);
  std::vector<BYTE> wrongKind = job;
  wrongKind[kPage + 12 + 4] = 0x7F;
  std::vector<BYTE> driverExtra = job;
  driverExtra[kDevmode + 4 + offsetof(DEVMODEW, dmDriverExtra)] = 1;
  std::vector<BYTE> shortDevmode = job;
  shortDevmode[kDevmode] = BYTE(sizeof(DEVMODEW) - 1);
  for (const auto& damaged : {cut, wrongKind, driverExtra, shortDevmode}) {
    logged_.clear();
    EXPECT_EQ(Despool(damaged), DWORD(ERROR_INVALID_DATA));
    EXPECT_NE(logged_.find("damaged journal"), std::string::npos) << logged_;
  }
  EXPECT_NE(Take().find("DrvEndDoc fl=1 aborted"), std::string::npos);

  // The next job plays as ever.
  EXPECT_EQ(Despool(job), DWORD(ERROR_SUCCESS)) << logged_;
  EXPECT_NE(Take().find("DrvEndDoc fl=0"), std::string::npos);
}

}  // namespace
