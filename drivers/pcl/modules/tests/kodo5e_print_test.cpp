// kodo5e on a queue of the device simulator: pages drawn through the graphics engine's host, the
// job read back by the independent reader.
#include <gtest/gtest.h>

#include <algorithm>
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
 public:
  pclread::JobListing Received(std::size_t count) { return ReceivedJob(count); }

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

  // The last of `count` jobs that reached the device, as the reader lists it.
  pclread::JobListing ReceivedJob(std::size_t count = 1) {
    WaitForEmptyQueue();
    // A job leaves the queue once sent; the device keeps it only when it has read it to its end.
    const std::string bytes = RawJob(count);
    EXPECT_EQ(Sim().Raw().Jobs().size(), count);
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

// Three pages two a sheet, framed, then in reverse order and as a booklet: every sheet ends once,
// every page has its frame and registration, and the replayed job reads whole.
TEST_F(Kodo5ePrint, PagesOnSheetsInEveryOrderEndEachSheetOnce) {
  struct Case {
    int32_t pagesPerSheet, reverse, booklet;
    std::size_t sheetEnds;
  };
  const Case cases[] = {{2, 0, 0, 2}, {1, 1, 0, 3}, {2, 0, 1, 2}};
  std::size_t jobs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pagesPerSheet * 100 + c.reverse * 10 + c.booklet);
    auto devmode = Letter();
    devmode->pagesPerSheet = c.pagesPerSheet;
    devmode->pageBorder = 1;
    devmode->reverseOrder = c.reverse;
    devmode->bookletPrint = c.booklet;
    {
      PrinterDc dc(kQueue, &devmode->pub);
      dc.StartDoc(u"sheets");
      for (int page = 0; page < 3; ++page) {
        dc.StartPage();
        dc.PatBlt(100, 100 + 50 * page, 40, 20, 0x00);  // BLACKNESS
        dc.EndPage();
      }
      dc.EndDoc();
    }
    const std::vector<std::string> lines = ReceivedJob(++jobs).lines;
    EXPECT_EQ(std::size_t(std::count(lines.begin(), lines.end(), "ESC &l1X")), c.sheetEnds) << Joined(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ESC &l1E"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ESC *c0P"), 3);
    // The two-dot frame inside the N-up window of a Letter page (4800 x 6300 dots).
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ER 4792,6292"), c.pagesPerSheet == 2 ? 3 : 0);
  }
}

// Paths drawn with the mix that leaves the page as it is send nothing: the page stays blank.
TEST_F(Kodo5ePrint, PathsThatLeaveThePageAsItIsSendNothing) {
  auto devmode = Letter();
  {
    PrinterDc dc(kQueue, &devmode->pub);
    dc.StartDoc(u"letter");
    dc.StartPage();
    dc.SetRop2(11);  // R2_NOP
    dc.SelectPen(platform::gdi::LogPen{platform::gdi::PS_SOLID, 0, 0x000000});
    dc.SelectBrush(platform::gdi::LogBrush{platform::gdi::LogBrush::Kind::kSolid, 0x808080});
    dc.Polygon({{100, 100}, {300, 120}, {200, 300}}, true, true);
    dc.EndPage();
    dc.EndDoc();
  }
  EXPECT_EQ(Joined(ReceivedJob().lines), Golden("letter_page.txt"));
}

// A 1-bit picture of w x h pixels: bit (x, y) is white when white(x, y).
template <class White>
std::shared_ptr<platform::gdi::Image> MonoImage(LONG w, LONG h, White white) {
  auto image = std::make_shared<platform::gdi::Image>();
  image->width = w, image->height = h, image->format = BMF_1BPP;
  const std::size_t stride = platform::gdi::ImageStride(*image);
  image->bgr.assign(stride * std::size_t(h), 0);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      if (white(x, y)) image->bgr[std::size_t(y) * stride + std::size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
  return image;
}

// What the reader decodes for the picture: a set bit where the picture is black.
template <class White>
std::vector<std::vector<std::uint8_t>> BlackRows(LONG w, LONG h, White white) {
  std::vector<std::vector<std::uint8_t>> rows(std::size_t(h), std::vector<std::uint8_t>(std::size_t(w + 7) / 8, 0));
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      if (!white(x, y)) rows[std::size_t(y)][std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
  return rows;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A picture drawn on an unbanded page and low on a banded one (its band's rows are page rows):
// the reader decodes the same one-bit image at the place it was drawn.
TEST_F(Kodo5ePrint, APictureReachesThePageAsItsOneBitRowsAtItsPlace) {
  const auto white = [](LONG x, LONG y) { return (x / 3 + y / 2) % 2 == 0 || x == 37; };
  for (const LONG banding : {0, 1}) {
    SCOPED_TRACE(banding);
    auto devmode = Letter();
    devmode->banding = banding;
    const LONG top = banding != 0 ? 2300 : 140;  // the third band starts at row 2200
    {
      PrinterDc dc(kQueue, &devmode->pub);
      dc.StartDoc(u"picture");
      dc.StartPage();
      dc.StretchDIBits(RECTL{120, top, 160, top + 21}, RECTL{0, 0, 40, 21}, MonoImage(40, 21, white), 0xCC);
      dc.EndPage();
      dc.EndDoc();
    }
    const pclread::JobListing job = ReceivedJob(std::size_t(banding + 1));
    ASSERT_EQ(job.rasters.size(), 1u);
    EXPECT_EQ(job.rasters[0].rows, BlackRows(40, 21, white));
    EXPECT_TRUE(Contains(job.lines, "ESC *p120X")) << Joined(job.lines);
    EXPECT_TRUE(Contains(job.lines, "ESC *p" + std::to_string(top) + "Y")) << Joined(job.lines);
    EXPECT_TRUE(Contains(job.lines, "ESC *b3M"));
  }
}

// Rectangles, a hatch, a grey used twice, a dashed outline and a clipped polygon on an unbanded
// page: HP-GL/2 fills and strokes, the grey's pattern downloaded once.
TEST_F(Kodo5ePrint, ShapesBecomeHpgl2FillsAndStrokes) {
  using platform::gdi::LogBrush;
  using platform::gdi::LogPen;
  auto devmode = Letter();
  {
    PrinterDc dc(kQueue, &devmode->pub);
    dc.StartDoc(u"shapes");
    dc.StartPage();
    dc.FillRect(RECTL{100, 100, 300, 200}, LogBrush{LogBrush::Kind::kSolid, 0x000000});
    dc.FillRect(RECTL{100, 300, 300, 400}, LogBrush{LogBrush::Kind::kSolid, 0x808080});
    dc.FillRect(RECTL{400, 300, 600, 400}, LogBrush{LogBrush::Kind::kSolid, 0x808080});
    dc.FillRect(RECTL{100, 500, 300, 600}, LogBrush{LogBrush::Kind::kHatch, 0x000000, HS_CROSS});
    dc.SelectPen(LogPen{platform::gdi::PS_DASH, 0, 0x000000});
    dc.SelectBrush(LogBrush{LogBrush::Kind::kNull});
    dc.Rectangle(100, 700, 300, 800);
    dc.SelectPen(LogPen{platform::gdi::PS_NULL});
    dc.SelectBrush(LogBrush{LogBrush::Kind::kSolid, 0x000000});
    dc.SetClipRects({RECTL{100, 900, 200, 1000}, RECTL{250, 900, 300, 1000}, RECTL{100, 1050, 300, 1100}});
    dc.Polygon({{100, 900}, {300, 900}, {200, 1100}}, true, false);
    dc.EndPage();
    dc.EndDoc();
  }
  EXPECT_EQ(Joined(ReceivedJob().lines), Golden("shapes_page.txt"));
}

// On a banded page pattern blits, and the rectangles the engine makes of filled paths, become PCL
// rectangle fills at their page rows.
TEST_F(Kodo5ePrint, ABandedPagePutsEveryBandsOutputAtItsPageRows) {
  using platform::gdi::LogBrush;
  auto devmode = Letter();
  devmode->banding = 1;
  {
    PrinterDc dc(kQueue, &devmode->pub);
    dc.StartDoc(u"bands");
    dc.StartPage();
    dc.FillRect(RECTL{100, 1500, 300, 1600}, LogBrush{LogBrush::Kind::kSolid, 0x000000});
    dc.SelectPen(platform::gdi::LogPen{platform::gdi::PS_NULL});
    dc.SelectBrush(LogBrush{LogBrush::Kind::kSolid, 0x000000});
    dc.Polygon({{400, 2300}, {432, 2300}, {432, 2316}, {400, 2316}}, true, false);
    dc.EndPage();
    dc.EndDoc();
  }
  const std::string listing = Joined(ReceivedJob().lines);
  EXPECT_NE(listing.find("ESC *p100X\nESC *p1500Y\nESC *c100B\nESC *c200A\nESC *c0P\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("ESC *p400X\nESC *p2300Y\nESC *c16B\nESC *c32A\nESC *c0P\n"), std::string::npos) << listing;
}

LOGFONTW Face(std::u16string_view face, LONG emPixels) {
  LOGFONTW lf{};
  lf.lfHeight = -emPixels;
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One line of text in a face and size on a Letter page; the listing the device received.
std::string PrintText(Kodo5ePrint& test, pcl::PclDevmode& devmode, const std::vector<std::pair<LONG, COLORREF>>& runs,
                      std::size_t jobs = 1, std::u16string_view face = u"Arial",
                      const std::u16string& text = u"Hello World") {
  {
    PrinterDc dc(kQueue, &devmode.pub);
    dc.StartDoc(u"text");
    dc.StartPage();
    LONG y = 300, selected = 0;
    for (const auto& [em, colour] : runs) {
      if (em != selected) dc.SelectFont(Face(face, em));
      selected = em;
      dc.SetTextColor(colour);
      dc.TextOut(300, y, 0, nullptr, reinterpret_cast<const WCHAR*>(text.c_str()), UINT(text.size()), nullptr);
      y += 200;
    }
    dc.EndPage();
    dc.EndDoc();
  }
  return Joined(test.Received(jobs).lines);
}

TEST_F(Kodo5ePrint, AResidentFaceIsSelectedByItsPclSelection) {
  auto devmode = Letter();
  devmode->fontSubstitution = 1;
  devmode->noDeviceFonts = 0;
  const std::string listing = PrintText(*this, *devmode, {{100, 0}});
  EXPECT_NE(
      listing.find("ESC (19U\nESC (s1P\nESC (s0S\nESC (s0B\nESC (s16602T\nESC (s1P\nESC (s12.0V\nESC (s0S\nESC (s0B\n"),
      std::string::npos)
      << listing;
  EXPECT_NE(listing.find("ESC *v0T\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("text \"H\""), std::string::npos) << listing;
  EXPECT_EQ(listing.find(")s"), std::string::npos) << listing;
}

// Outlines for noDeviceFonts 1, the engine's bitmaps for 2; each character once, the space never.
TEST_F(Kodo5ePrint, TrueTypeRunsAreDownloadedOnceACharacter) {
  for (const int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    auto devmode = Letter();
    devmode->fontSubstitution = 1;
    devmode->noDeviceFonts = mode;
    const std::string listing =
        PrintText(*this, *devmode, {{100, 0}, {100, 0xFFFFFF}, {100, 0x808080}}, std::size_t(mode));
    EXPECT_EQ(Count(listing, mode == 1 ? "ESC )s" : "ESC )s68W"), 1u) << listing;
    EXPECT_EQ(listing.find("ESC *c16383D"), std::string::npos) << listing;
    // "Hello World": H e l o W r d, the space not.
    EXPECT_EQ(Count(listing, "E\nESC (s"), 7u) << listing;
    EXPECT_NE(listing.find("ESC *v1T\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ESC *v4T\n"), std::string::npos) << listing;
  }
}

// Five soft fonts stay in the printer; the sixth takes the first one's place.
TEST_F(Kodo5ePrint, ASixthSoftFontDeletesTheFirst) {
  auto devmode = Letter();
  devmode->noDeviceFonts = 2;
  const std::string listing = PrintText(*this, *devmode, {{60, 0}, {70, 0}, {80, 0}, {90, 0}, {100, 0}, {110, 0}});
  const std::size_t deleted = listing.find("ESC *c16384D\nESC *c2F");
  ASSERT_NE(deleted, std::string::npos) << listing;
  EXPECT_EQ(Count(listing.substr(0, deleted), "ESC *c2F"), 0u) << listing;
  EXPECT_LT(deleted, listing.find("ESC *c16379D")) << listing;
}

// Under noDeviceFonts 2 a turned run is downloaded as outlines and printed as turned labels.
TEST_F(Kodo5ePrint, TurnedRunsBecomeLabelsInTheirDirection) {
  const struct {
    LONG escapement;
    const char* direction;
  } cases[] = {{900, "DI 0,100\n"}, {2700, "DI 0,-99\n"}};
  std::size_t jobs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escapement);
    auto devmode = Letter();
    devmode->noDeviceFonts = 2;
    {
      PrinterDc dc(kQueue, &devmode->pub);
      dc.StartDoc(u"turned");
      dc.StartPage();
      LOGFONTW lf = Face(u"Arial", 100);
      lf.lfEscapement = c.escapement;
      dc.SelectFont(lf);
      const std::u16string text = u"Hi";
      dc.TextOut(1000, 1000, 0, nullptr, reinterpret_cast<const WCHAR*>(text.c_str()), UINT(text.size()), nullptr);
      dc.EndPage();
      dc.EndDoc();
    }
    const std::string listing = Joined(ReceivedJob(++jobs).lines);
    EXPECT_EQ(listing.find("ESC )s68W"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ESC )s"), std::string::npos) << listing;
    EXPECT_NE(listing.find(c.direction), std::string::npos) << listing;
    EXPECT_EQ(Count(listing, "LB "), 2u) << listing;
  }
}

// A run that leaves its clip is labelled once in each clip rectangle, after that rectangle's window.
TEST_F(Kodo5ePrint, AClippedRunIsLabelledOnceAClipRectangle) {
  auto devmode = Letter();
  devmode->noDeviceFonts = 1;
  {
    PrinterDc dc(kQueue, &devmode->pub);
    dc.StartDoc(u"clipped");
    dc.StartPage();
    dc.SelectFont(Face(u"Arial", 100));
    dc.SetClipRects({RECTL{0, 0, 1040, 2000}, RECTL{1100, 0, 1200, 2000}});
    const std::u16string text = u"Hi";
    dc.TextOut(1000, 1000, 0, nullptr, reinterpret_cast<const WCHAR*>(text.c_str()), UINT(text.size()), nullptr);
    dc.EndPage();
    dc.EndDoc();
  }
  const std::string listing = Joined(ReceivedJob().lines);
  EXPECT_EQ(Count(listing, "IW "), 2u) << listing;
  EXPECT_EQ(Count(listing, "LB "), 4u) << listing;
  const std::size_t first = listing.find("IW "), second = listing.find("IW ", first + 1);
  ASSERT_NE(second, std::string::npos) << listing;
  EXPECT_NE(listing.substr(first, second - first).find(",1040,"), std::string::npos) << listing;
  EXPECT_EQ(listing.substr(second, 8), "IW 1100,") << listing;
}

// On Windows 6.0 and later the Japanese faces are never mapped to the printer's own: downloaded.
TEST_F(Kodo5ePrint, JapaneseFacesAreDownloadedOnNewerWindows) {
  auto devmode = Letter();
  devmode->fontSubstitution = 1;
  devmode->japaneseMapping = 1;
  const std::string listing = PrintText(*this, *devmode, {{100, 0}}, 1, u"MS Gothic", u"\u65e5\u672c");
  EXPECT_EQ(listing.find("ESC (19K"), std::string::npos) << listing;
  EXPECT_NE(listing.find("ESC )s"), std::string::npos) << listing;
}

}  // namespace
