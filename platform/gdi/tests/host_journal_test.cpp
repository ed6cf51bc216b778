// Journal printing: on a queue the spooler renders, the application's DC writes journal pages into
// the job; the despooler plays them on the driver. The driver sees what it sees when the same page
// is printed directly, fitted from the recorded page size to its own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "platform/registry.h"
#include "platformgdi/despool.h"
#include "platformgdi_testing/recorder_queue.h"

using namespace platformgdi_testing;
using namespace platform::gdi;

namespace {

class JournalHostTest : public RecorderQueueTest {
 protected:
  void Despooled(DWORD on) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(kQueue.c_str(), &printer, &administer));
    EXPECT_EQ(SetPrinterDataW(printer, u"EmfDespoolingSetting", REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4),
              DWORD(ERROR_SUCCESS));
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
    dc.EndPage();
    dc.EndDoc();
  }

  // The bytes the job left at the queue's file port.
  std::vector<BYTE> PortBytes() const {
    std::ifstream in(std::filesystem::path(std::u16string_view(port_)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // The driver's calls from StartDoc to EndDoc, job ids left out. On a fitted page what a line may
  // touch is widened outward by a pixel, so a line's bounds are left out there too.
  static std::string Document(const std::string& log, bool fitted = false) {
    const std::size_t from = log.find("DrvStartDoc"), to = log.find("DrvDisableSurface");
    std::string document = std::regex_replace(log.substr(from, to - from), std::regex("job=[0-9]+"), "job=N");
    return fitted ? std::regex_replace(document, std::regex(R"((DrvLineTo .*) bounds=\([-0-9,]+\))"), "$1") : document;
  }

  // The job a despooled queue's DC writes for the script, at the driver's page size `page`.
  std::vector<BYTE> Journal(const std::string& page, LONG k, bool curves) {
    Despooled(1);
    Configure(page);
    {
      PrinterDc dc(kQueue, nullptr);
      Script(dc, k, curves);
    }
    const std::string recording = Take();
    EXPECT_NE(recording.find("DrvEnablePDEV address=\"<port>\""), std::string::npos) << recording;
    EXPECT_EQ(recording.find("DrvEnableSurface"), std::string::npos) << recording;
    EXPECT_EQ(recording.find("DrvStartDoc"), std::string::npos) << recording;
    Despooled(0);
    return PortBytes();
  }

  std::string Direct(LONG k, bool curves) {
    {
      PrinterDc dc(kQueue, nullptr);
      Script(dc, k, curves);
    }
    return Take();
  }

  DWORD Despool(
      const std::vector<BYTE>& job, std::function<bool()> cancelled = [] { return false; }) {
    return DespoolJournal(kQueue, u"Doc", job, cancelled, [this](const std::string& line) { logged_ += line + "\n"; });
  }
  std::string logged_;
};

TEST_F(JournalHostTest, AJournalPagePlaysAsTheDirectPage) {
  Configure("page=400x300");
  const std::string direct = Document(Direct(1, true));
  const std::vector<BYTE> job = Journal("page=400x300", 1, true);
  Configure("page=400x300");
  EXPECT_EQ(Despool(job), DWORD(ERROR_SUCCESS)) << logged_;
  EXPECT_EQ(Document(Take()), direct);
}

// Recorded at twice the driver's size: every coordinate, and the font, halves.
TEST_F(JournalHostTest, AJournalPageIsFittedToTheDriversPage) {
  Configure("page=400x300");
  const std::string direct = Document(Direct(1, false), true);
  const std::vector<BYTE> job = Journal("page=800x600", 2, false);
  Configure("page=400x300");
  EXPECT_EQ(Despool(job), DWORD(ERROR_SUCCESS)) << logged_;
  EXPECT_EQ(Document(Take(), true), direct);
}

TEST_F(JournalHostTest, ACancelEndsTheDocumentAbortedAndADamagedJobFailsAlone) {
  const std::vector<BYTE> job = Journal("", 1, true);
  ASSERT_GT(job.size(), 40u);
  std::vector<BYTE> twoPages = job;
  twoPages.insert(twoPages.end(), job.begin(), job.end());

  int asked = 0;
  Take();
  EXPECT_EQ(Despool(twoPages, [&] { return ++asked == 2; }), DWORD(ERROR_PRINT_CANCELLED));
  std::string log = Take();
  EXPECT_EQ(log.find("DrvSendPage"), log.rfind("DrvSendPage")) << log;  // the first page only
  EXPECT_NE(log.find("DrvEndDoc fl=1 aborted"), std::string::npos) << log;

  // A page cut short, and a page whose first operation names no kind.
  std::vector<BYTE> cut(job.begin(), job.end() - 7);
  std::vector<BYTE> wrongKind = job;
  wrongKind[12 + 12 + 4] = 0x7F;
  for (const auto& damaged : {cut, wrongKind}) {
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
