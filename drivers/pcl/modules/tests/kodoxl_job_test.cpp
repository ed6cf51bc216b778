// kodoxl's job and page framing through its entries, on a queue whose port is a file: what reached
// the port, listed by the independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pclcommon/pdev.h"
#include "pclread/job_reader.h"
#include "pclread/read_error.h"
#include "platform/atomic_file.h"
#include "platform/module.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "platformgdi/driver_entries.h"

namespace {

using pcl::PclDevmode;
using Lines = std::vector<std::string>;

// Runs the driver module's entries directly, with no graphics engine between. SetUp loads the
// module and builds a queue whose port is a file; Begin opens a device context and a spooler job;
// PrintJob drives whole pages through the entries; Output ends the spooler job and reads the file
// back. A test that calls the entries itself must keep that order, and one that releases the
// context early must null pdev_.
class KodoxlJob : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "kodoxl");
    ASSERT_TRUE(library_);
    enablePdev_ = library_.Bind<PFN_DrvEnablePDEV>("DrvEnablePDEV");
    disablePdev_ = library_.Bind<PFN_DrvDisablePDEV>("DrvDisablePDEV");
    startDoc_ = library_.Bind<PFN_DrvStartDoc>("DrvStartDoc");
    startPage_ = library_.Bind<PFN_DrvStartPage>("DrvStartPage");
    sendPage_ = library_.Bind<PFN_DrvSendPage>("DrvSendPage");
    endDoc_ = library_.Bind<PFN_DrvEndDoc>("DrvEndDoc");
    DRVENABLEDATA data{};
    // The driver has to be enabled before a context is made. The table it fills in is not read
    // here, because the entries were bound by their exported names above.
    ASSERT_TRUE(library_.Bind<PFN_DrvEnableDriver>("DrvEnableDriver")(0x30000, sizeof data, &data));

    ASSERT_TRUE(platform_testing::AddPrinterDriver(u"PCL XL File"));
    // The port's name is the file's own path, so what the spooler writes to the port can be read
    // back from port_.
    port_ = (platform_testing::CurrentRoot() / "out.prn").string();
    const std::u16string port = platform::Utf8ToWide(port_);
    // The size is in bytes and counts the terminating null: a path of 12 characters passes (12 +
    // 1) * 2 = 26. The port must exist before the queue that names it is added.
    ASSERT_EQ(platform_testing::XcvMonitor(u"Local Port", u"AddPort", port.c_str(), DWORD(port.size() + 1) * 2), 0u);
    printer_ = platform_testing::AddPrintQueue(u"PCL XL", port, u"PCL XL File");
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    // Null when no context was made or when the test has already released it; a second release of
    // the same handle would be an error.
    if (pdev_ != nullptr) disablePdev_(pdev_);
    library_.Bind<PFN_DrvDisableDriver>("DrvDisableDriver")();
    // Closed last, since the context was created with this printer handle.
    ClosePrinter(printer_);
  }

  // A4 portrait at 600 dpi, one-sided, one copy, the automatic source, one page a sheet.
  static std::unique_ptr<PclDevmode> Devmode() {
    auto devmode = std::make_unique<PclDevmode>();
    pcl::DefaultPclDevmode(*devmode, false);
    // One-sided, which the PJL header shows as DUPLEX = OFF; the two-sided cases below set 2.
    devmode->duplexMode = 1;
    return devmode;
  }

  // A context for the queue with the DEVMODE, and a spooler job open for it. `change` is made to
  // the context's own settings too, past what the merge of a caller's DEVMODE keeps.
  void Begin(const PclDevmode& devmode, void (*change)(PclDevmode&) = nullptr) {
    GDIINFO caps{};
    DEVINFO dev{};
    // The context gets the public part's address, as a caller's DEVMODE would arrive, and the
    // driver merges it into settings of its own.
    pdev_ = enablePdev_(const_cast<DEVMODEW*>(&devmode.pub), nullptr, 0, nullptr, sizeof caps,
                        reinterpret_cast<ULONG*>(&caps), sizeof dev, &dev, nullptr, nullptr, printer_);
    ASSERT_NE(pdev_, nullptr);
    // The handle is the address of the driver's own PclPdev, so its settings can be reached
    // directly. This has to happen before startDoc_, so that the job header and the pages are
    // written from the same settings.
    if (change != nullptr) change(reinterpret_cast<pcl::PclPdev*>(pdev_)->devmode);
    // The entries find their context through dhpdev; the rest of the surface stays zero.
    surface_.dhpdev = pdev_;
    DOC_INFO_1W doc{nullptr, nullptr, nullptr};
    // Returns the job's number, or 0 on failure. The number is handed on to startDoc_, which also
    // gets the document's name; the spooler's own record here is left without one.
    job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job_, 0u);
  }

  // A job of `pages` pages through the entries; each entry must succeed.
  void PrintJob(const PclDevmode& devmode, int pages, const WCHAR* name = u"Report",
                void (*change)(PclDevmode&) = nullptr) {
    Begin(devmode, change);
    ASSERT_TRUE(startDoc_(&surface_, const_cast<WCHAR*>(name), job_));
    for (int i = 0; i < pages; ++i) {
      ASSERT_TRUE(startPage_(&surface_)) << i;
      ASSERT_TRUE(sendPage_(&surface_)) << i;
    }
    ASSERT_TRUE(endDoc_(&surface_, 0));
  }

  // What reached the port once the spooler job ended.
  std::string Output() {
    // The spooler job must be ended before the file is read, or the tail of the output could be
    // absent. It can end just once per job, so a test that needs both the bytes and the listing
    // keeps this result and passes it to ListingOf.
    EXPECT_TRUE(EndDocPrinter(printer_));
    std::string bytes;
    // The read returns an error value, so false means success.
    EXPECT_FALSE(platform::ReadWholeFile(port_, bytes));
    return bytes;
  }

  // The same, listed.
  Lines Listing() { return ListingOf(Output()); }
  static Lines ListingOf(const std::string& bytes) {
    try {
      return pclread::ReadJob(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())).lines;
    } catch (const pclread::ReadError& error) {
      // Output that cannot be parsed becomes a test failure with the reader's message, and the
      // empty listing lets the calling test go on to its own comparisons.
      ADD_FAILURE() << error.what();
      return {};
    }
  }

  // Keeps listing order and duplicates, so a comparison also catches a line that appears once too
  // often.
  static Lines Matching(const Lines& lines, std::string_view start) {
    Lines found;
    for (const std::string& line : lines)
      if (line.starts_with(start)) found.push_back(line);
    return found;
  }

  // The function pointers below lead into this module and are usable only while it stays loaded.
  platform::Library library_;
  PFN_DrvEnablePDEV enablePdev_ = nullptr;
  PFN_DrvDisablePDEV disablePdev_ = nullptr;
  PFN_DrvStartDoc startDoc_ = nullptr;
  PFN_DrvStartPage startPage_ = nullptr;
  PFN_DrvSendPage sendPage_ = nullptr;
  PFN_DrvEndDoc endDoc_ = nullptr;
  std::string port_;
  HANDLE printer_ = nullptr;
  DWORD job_ = 0;
  DHPDEV pdev_ = nullptr;
  SURFOBJ surface_{};
};

TEST_F(KodoxlJob, AnA4PageFramedByThePjlHeaderAndTheSession) {
  PrintJob(*Devmode(), 1);
  const std::string bytes = Output();
  // The whole listing is compared, so an added, lost or reordered line fails. The page origin of
  // 100 dots is 1/6 inch at 600 dpi; the 300 dpi case below expects 50 for the same distance.
  EXPECT_EQ(ListingOf(bytes), (Lines{"UEL",
                                     "@PJL COMMENT",
                                     "@PJL JOB NAME = \"Report\"",
                                     "@PJL SET DUPLEX = OFF",
                                     "@PJL SET BINDING = LONGEDGE",
                                     "@PJL SET FRONTGUTTER = 0",
                                     "@PJL SET FINISH = NONE",
                                     "@PJL SET ECONOMODE = OFF",
                                     "@PJL SET OUTBIN = UPPER",
                                     "@PJL SET PAPER = A4",
                                     "@PJL SET RESOLUTION = 600",
                                     "@PJL SET INTRAY =AUTO",
                                     "@PJL SET COPIES = 1",
                                     "@PJL SET MEDIATYPE = PLAIN",
                                     "@PJL SET CRISSCROSS = OFF",
                                     "@PJL SET SHIFT = OFF",
                                     "@PJL SET DENSITYBIAS = 0",
                                     "@PJL ENTER LANGUAGE=PCLXL",
                                     "HP-PCL XL 2.0 little-endian Comment PCL XL class 2.0 printer driver",
                                     "BeginSession UnitsPerMeasure=(600,600) Measure=0",
                                     "OpenDataSource SourceType=0 DataOrg=1",
                                     "BeginPage Orientation=0 MediaSize=2 MediaSource=1",
                                     "SetPageDefaultCTM",
                                     "SetPageOrigin PageOrigin=(100,100)",
                                     "SetPageScale PageScale=(1,1)",
                                     "SetClipMode ClipMode=1",
                                     "SetCursor Point=(0,0)",
                                     "SetColorSpace ColorSpace=1",
                                     "EndPage PageCopies=1",
                                     "CloseDataSource",
                                     "EndSession",
                                     "UEL",
                                     "@PJL EOJ",
                                     "UEL"}));
  // PJL lines end with CR LF, the switch to PCL XL with LF alone.
  EXPECT_TRUE(bytes.starts_with("\x1B%-12345X@PJL COMMENT\r\n@PJL JOB NAME = \"Report\"\r\n"));
  // Checked on the raw bytes: there is a space before the equals sign and none after it.
  EXPECT_NE(bytes.find("@PJL SET INTRAY =AUTO\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("@PJL SET DENSITYBIAS = 0\r\n@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;0;"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X"));
}

// A document name that carries line ends and quotes stays inside its one quoted PJL value.
TEST_F(KodoxlJob, ADocumentNameCannotAddPjlLines) {
  // The quote turns into an apostrophe, and CR and LF become one space each, hence the two spaces
  // before the embedded @PJL. The remaining COPIES line is the job's own, with 1 rather than 99.
  PrintJob(*Devmode(), 1, u"a\"b\r\n@PJL SET COPIES = 99");
  const Lines lines = Listing();
  EXPECT_EQ(Matching(lines, "@PJL JOB NAME"), (Lines{"@PJL JOB NAME = \"a'b  @PJL SET COPIES = 99\""}));
  EXPECT_EQ(Matching(lines, "@PJL SET COPIES"), (Lines{"@PJL SET COPIES = 1"}));
}

// One job and the part of its listing that matters. The expected lines stand in listing order,
// whatever the order of the prefixes.
struct JobCase {
  const char* name;
  // Run twice per case, on the caller's DEVMODE and on the context's settings, so it must give the
  // same result when repeated.
  void (*change)(PclDevmode&);
  int pages;
  Lines prefixes;  // the listing lines that start with one of these
  Lines expected;
};

const JobCase kJobCases[] = {
    {"collated copies are the printer's",
     [](PclDevmode& d) {
       // Three collated copies appear once, as QTY = 3, while each page keeps PageCopies=1. The
       // COPIES prefix is listed to prove that no such line is written.
       d.pub.dmCopies = 3;
       d.pub.dmCollate = 1;
     },
     2,
     {"@PJL SET QTY", "@PJL SET COPIES", "EndPage"},
     {"@PJL SET QTY = 3", "EndPage PageCopies=1", "EndPage PageCopies=1"}},
    {"uncollated copies are each sheet's",
     [](PclDevmode& d) {
       // Without collation the count moves to COPIES and to each EndPage, and no QTY line may
       // appear.
       d.pub.dmCopies = 3;
       d.pub.dmCollate = 0;
     },
     2,
     {"@PJL SET QTY", "@PJL SET COPIES", "EndPage"},
     {"@PJL SET COPIES = 3", "EndPage PageCopies=3", "EndPage PageCopies=3"}},
    {"2-up portrait pages on a landscape sheet, the first on the left",
     [](PclDevmode& d) {
       // Both pages share one BeginPage and EndPage. Their origins are 3607 - 100 = 3507 dots
       // apart, about half of A4's 297 mm side, which is some 7016 dots at 600 dpi.
       d.pagesPerSheet = 2;
       d.pageOrder = 1;
     },
     2,
     {"BeginPage", "SetPageOrigin", "EndPage"},
     {"BeginPage Orientation=1 MediaSize=2 MediaSource=1", "SetPageOrigin PageOrigin=(100,112)",
      "SetPageOrigin PageOrigin=(3607,112)", "EndPage PageCopies=1"}},
    // The replay pads the booklet with a blank page, started as the first page was.
    {"2-up as a booklet: the first page on the right",
     [](PclDevmode& d) {
       d.pagesPerSheet = 2;
       d.pageOrder = 1;
       d.bookletPrint = 1;
       d.bookletPaperCode = 9;
     },
     1,
     {"SetPageOrigin"},
     {"SetPageOrigin PageOrigin=(3607,112)", "SetPageOrigin PageOrigin=(3607,112)"}},
    {"an unfinished last sheet ends at the job's end",
     [](PclDevmode& d) {
       // Pages 1 to 4 fill the first sheet and page 5 opens a second. No later page completes that
       // one, so its EndPage has to come from endDoc_.
       d.pagesPerSheet = 4;
       d.pageOrder = 1;
     },
     5,
     {"BeginPage", "EndPage"},
     {"BeginPage Orientation=0 MediaSize=2 MediaSource=1", "EndPage PageCopies=1",
      "BeginPage Orientation=0 MediaSize=2 MediaSource=1", "EndPage PageCopies=1"}},
    {"80 x 500 mm clamped in the page, uncut in the PJL",
     [](PclDevmode& d) {
       // The sizes are in tenths of a millimetre. The PJL gives them in 1/720 inch: 80 mm is 2268
       // and 500 mm is 14173. The page gives whole millimetres, with the width raised from 80 to
       // 90 and the length cut from 500 to 432.
       d.pub.dmPaperSize = 256;
       d.pub.dmPaperWidth = 800;
       d.pub.dmPaperLength = 5000;
     },
     1,
     {"@PJL SET PAPER", "BeginPage"},
     {"@PJL SET PAPER = CUSTOM", "@PJL SET PAPERLENGTH = 14173", "@PJL SET PAPERWIDTH = 2268",
      "BeginPage Orientation=0 CustomMediaSize=(90,432) CustomMediaSizeUnits=1 MediaSource=1"}},
    {"a two-sided job's cover gets a blank back from the cover's source",
     [](PclDevmode& d) {
       // Two pages make three page sides: the cover, its blank back from the same source, and the
       // second page from the automatic source on a new sheet.
       d.duplexMode = 2;
       d.coverPage = 1;
       d.coverSourceIndex = 2;
       d.coverSimplex = 0;
     },
     2,
     {"BeginPage", "EndPage"},
     {"BeginPage Orientation=0 MediaSize=2 MediaSource=4", "EndPage PageCopies=1",
      "BeginPage Orientation=0 MediaSize=2 MediaSource=4", "EndPage PageCopies=1",
      "BeginPage Orientation=0 MediaSize=2 MediaSource=1", "EndPage PageCopies=1"}},
    {"a cover printed one-sided by the printer's simplex mode",
     [](PclDevmode& d) {
       // No blank back this time: the cover switches to simplex and the next page switches back to
       // duplex, so two pages stay two.
       d.duplexMode = 2;
       d.bindingEdge = 1;
       d.coverPage = 1;
       d.coverSourceIndex = 2;
       d.coverSimplex = 1;
     },
     2,
     {"BeginPage", "EndPage"},
     {"BeginPage Orientation=0 MediaSize=2 MediaSource=4 SimplexPageMode=0", "EndPage PageCopies=1",
      "BeginPage Orientation=0 MediaSize=2 MediaSource=1 DuplexPageMode=1", "EndPage PageCopies=1"}},
    {"300 dpi: the session's units and the page's origin",
     [](PclDevmode& d) { d.pub.dmPrintQuality = 300; },
     1,
     {"@PJL SET RESOLUTION", "BeginSession", "SetPageOrigin"},
     {"@PJL SET RESOLUTION = 300", "BeginSession UnitsPerMeasure=(300,300) Measure=0",
      "SetPageOrigin PageOrigin=(50,50)"}},
};

TEST_F(KodoxlJob, CopiesSheetsPapersCoversAndResolutions) {
  for (const JobCase& c : kJobCases) {
    SCOPED_TRACE(c.name);
    auto devmode = Devmode();
    c.change(*devmode);
    // The change goes in again for the context, because the merge may not keep everything the
    // DEVMODE asked for.
    PrintJob(*devmode, c.pages, u"Report", c.change);
    const Lines lines = Listing();
    Lines found;
    for (const std::string& line : lines)
      for (const std::string& prefix : c.prefixes)
        if (line.starts_with(prefix)) {
          found.push_back(line);
          // A line that matches several prefixes is taken once. One prefix can also take several
          // lines: "@PJL SET PAPER" matches PAPERLENGTH and PAPERWIDTH too.
          break;
        }
    EXPECT_EQ(found, c.expected);
    // Released here because the next case's Begin overwrites pdev_; nulling it keeps TearDown from
    // releasing the last one again.
    disablePdev_(pdev_);
    pdev_ = nullptr;
  }
}

// 6 and 16 pages a sheet have slots but no placement: the first page fails and is not counted.
TEST_F(KodoxlJob, SixAndSixteenUpFailTheFirstPage) {
  for (const int n : {6, 16}) {
    auto devmode = Devmode();
    devmode->pagesPerSheet = n;
    devmode->pageOrder = 1;
    Begin(*devmode);
    // Set on the context itself, so the count is in force even if the merge did not keep it.
    reinterpret_cast<pcl::PclPdev*>(pdev_)->devmode.pagesPerSheet = n;
    ASSERT_TRUE(startDoc_(&surface_, nullptr, job_));
    EXPECT_FALSE(startPage_(&surface_)) << n;
    EXPECT_EQ(reinterpret_cast<pcl::PclPdev*>(pdev_)->pageCount, 0) << n;
    // The document is closed as aborted and the spooler job dropped, which leaves the printer
    // handle free for the next count's StartDocPrinterW.
    endDoc_(&surface_, ED_ABORTDOC);
    AbortPrinter(printer_);
    disablePdev_(pdev_);
    pdev_ = nullptr;
  }
}

// The spooler stops taking the job mid-way (it was cancelled): from then on the entries say so, and
// the job's end is not reported as printed.
TEST_F(KodoxlJob, AJobWhoseOutputIsRefusedFailsItsEntries) {
  Begin(*Devmode());
  ASSERT_TRUE(startDoc_(&surface_, nullptr, job_));
  ASSERT_TRUE(startPage_(&surface_));
  ASSERT_TRUE(sendPage_(&surface_));
  ASSERT_TRUE(SetJobW(printer_, job_, 0, nullptr, JOB_CONTROL_DELETE));
  // The refusal may surface at either entry, so one of the two has to fail; if startPage_ does,
  // sendPage_ is not called. After that, each entry must fail on its own.
  EXPECT_FALSE(startPage_(&surface_) && sendPage_(&surface_));
  EXPECT_FALSE(startPage_(&surface_));
  EXPECT_FALSE(sendPage_(&surface_));
  EXPECT_FALSE(endDoc_(&surface_, 0));
  // The stream is released even though endDoc_ reports failure.
  EXPECT_EQ(reinterpret_cast<pcl::PclPdev*>(pdev_)->xlStream, nullptr);
  AbortPrinter(printer_);
}

// A line the engine hands over as such: one dot wide, solid, in the brush's grey, under the
// clip of its bounds.
TEST_F(KodoxlJob, ALineIsOneLinePath) {
  Begin(*Devmode());
  ASSERT_TRUE(startDoc_(&surface_, nullptr, job_));
  ASSERT_TRUE(startPage_(&surface_));
  auto lineTo = library_.Bind<PFN_DrvLineTo>("DrvLineTo");
  BRUSHOBJ red{};
  // Red is the low byte of the colour. Its grey is about 0.3 * 255, the 76 expected below.
  red.iSolidColor = 0x0000FF;
  // Right and bottom are exclusive, one past the line's end at (300,40).
  RECTL bounds{10, 20, 301, 41};
  CLIPOBJ clip{};
  clip.iDComplexity = DC_TRIVIAL;
  // Mix 13 is the plain copy-pen operation, which comes out as ROP3=240, the pattern copy.
  ASSERT_TRUE(lineTo(&surface_, &clip, &red, 10, 20, 300, 40, &bounds, 13));
  ASSERT_TRUE(sendPage_(&surface_));
  ASSERT_TRUE(endDoc_(&surface_, 0));
  const Lines lines = Listing();
  // The colour space is the last operator of the page's setup, so the eight lines after it belong
  // to the line being drawn.
  const auto at = std::find(lines.begin(), lines.end(), "SetColorSpace ColorSpace=1");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(Lines(at + 1, at + 9), (Lines{"SetROP ROP3=240", "SetClipToPage", "SetLineDash SolidLine=0", "NewPath",
                                          "SetPenSource GrayLevel=76", "SetPenWidth PenWidth=1",
                                          "SetCursor Point=(10,20)", "LinePath EndPoint=(300,40)"}));
}

}  // namespace
