// kodoxl's job and page framing on the device context.
#include "kodoxl/xl_job.h"

#include <string>

#include "kodoxl/xl_page.h"
#include "kodoxl/xl_soft_font.h"
#include "kodoxl/xl_watermark.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/settings.h"

namespace kodoxl {
namespace {

// Attribute ids.
constexpr BYTE kColorSpace = 0x03, kNullBrush = 0x04, kGrayLevel = 0x09, kPageOrigin = 0x2A, kPageScale = 0x2B;
constexpr BYTE kPageCopies = 0x31, kBoundingBox = 0x42, kPenWidth = 0x4B, kPoint = 0x4C, kClipMode = 0x54;
constexpr BYTE kDataOrg = 0x82, kMeasure = 0x86, kSourceType = 0x88, kUnitsPerMeasure = 0x89, kRop3 = 0x2C;
// Operator codes.
constexpr BYTE kBeginSession = 0x41, kEndSession = 0x42, kEndPage = 0x44, kOpenDataSource = 0x48;
constexpr BYTE kCloseDataSource = 0x49, kPopGS = 0x60, kPushGS = 0x61, kSetBrushSource = 0x63;
constexpr BYTE kSetClipToPage = 0x69, kSetColorSpace = 0x6A, kSetCursor = 0x6B, kSetPageDefaultCTM = 0x74;
constexpr BYTE kSetPageOrigin = 0x75, kSetPageScale = 0x77, kSetPenSource = 0x79, kSetPenWidth = 0x7A;
constexpr BYTE kSetROP = 0x7B, kSetClipMode = 0x7F, kRectangle = 0xA0;

// This sequence ends the current printer language and returns the printer to PJL. It is sent with
// sizeof - 1 so the terminating zero stays out of the stream.
constexpr char kUniversalExit[] = "\x1B%-12345X";
constexpr char kCrLf[] = "\r\n";

// Such jobs are recorded by section for a later replay, so layoutOp must fit the bytes waiting in
// the stream whenever they are flushed.
bool Spooled(const XlStream* stream) { return stream->channel.bookletPrint || stream->channel.reverseOrder; }

// PCL XL wants a value ahead of the attribute id that names it, and the operator after its whole
// attribute list.
void UByte(XlStream* stream, BYTE value, BYTE attribute) {
  XlWriteUByte(stream, value);
  XlWriteAttribute(stream, attribute);
}

// Flushes a spooled job's waiting bytes before its section changes.
void NextSection(XlStream* stream, int32_t op) {
  if (!Spooled(stream)) return;
  XlFlush(stream);
  stream->channel.layoutOp = op;
}

// Copies a sheet asks of the printer: one when the job's copies are collated.
uint16_t PageCopies(const pcl::PclDevmode& d) {
  // Must stay the same test as in WriteXlJobHeader. Three collated copies give 1 here and QTY = 3
  // there; three uncollated ones give 3 here and COPIES = 3 there.
  const bool collated = (d.pub.dmCollate == 1 || d.printerCollate == 1) && d.pub.dmCopies > 1;
  return collated ? 1 : uint16_t(d.pub.dmCopies);
}

void EndSheet(XlStream* stream, const pcl::PclDevmode& d) {
  XlWriteUInt16(stream, PageCopies(d));
  XlWriteAttribute(stream, kPageCopies);
  XlWriteOperator(stream, kEndPage);
}

// Tenths of a millimetre in decipoints, rounded.
long Decipoints(int32_t tenthsMm) { return long(float(tenthsMm) * 720.0f / 254.0f + 0.5f); }

// The paper lines; the context keeps the paper they announce.
std::string PaperLines(pcl::PclPdev& pdev) {
  const pcl::PclDevmode& d = pdev.devmode;
  int code = 0;
  bool custom = false;
  int32_t width = 0, length = 0;
  // The sheet may differ from the document's paper here. An index past the standard papers needs
  // both custom sizes and no booklet option; failing that, code stays 0.
  if (d.customPaper != 0) {
    if (d.outputPaperIndex <= d.standardPaperCount) {
      code = d.outputPaperCode;
    } else if (d.customWidth != 0 && d.customLength != 0 && d.bookletOption == 0) {
      custom = true;
      width = d.customWidth;
      length = d.customLength;
    }
  } else {
    code = d.bookletPrint != 0 ? d.bookletPaperCode : d.pub.dmPaperSize;
    if (d.pub.dmPaperWidth != 0 && d.pub.dmPaperLength != 0) {
      custom = true;
      width = d.pub.dmPaperWidth;
      length = d.pub.dmPaperLength;
    }
  }
  // PlacePage and WriteXlBeginPage read these fields, so the header must be written before the
  // first page is placed. Whole millimetres drop the last tenth (2105 becomes 210), and 0 tells
  // SheetMedia there is no custom size.
  pdev.paperCode = int16_t(code);
  pdev.customWidthMm = custom ? width / 10 : 0;
  pdev.customLengthMm = custom ? length / 10 : 0;
  if (!custom) return std::string("@PJL SET PAPER = ") + pcl::PjlPaperName(code) + kCrLf;
  // A length of 2970 tenths gives 8418.9 + 0.5, cut to 8419 decipoints; a width of 2100 gives
  // 5953.
  return std::string("@PJL SET PAPER = CUSTOM\r\n") + "@PJL SET PAPERLENGTH = " + std::to_string(Decipoints(length)) +
         kCrLf + "@PJL SET PAPERWIDTH = " + std::to_string(Decipoints(width)) + kCrLf;
}

// The separator line around an N-up page, drawn on the page's own state.
void WriteSeparatorLine(XlStream* stream, pcl::PclPdev& pdev) {
  XlPageState& state = XlPageStateOf(pdev.devmode);
  XlWriteOperator(stream, kPushGS);
  // borderBox is in sheet dots, so the page's own origin and scale are dropped first; a page
  // scaled to 0.5 would otherwise get a frame of half the size.
  XlWriteOperator(stream, kSetPageDefaultCTM);
  XlWriteSInt16XY(stream, 1, 1);
  XlWriteAttribute(stream, kPageOrigin);
  XlWriteOperator(stream, kSetPageOrigin);
  // The printer's clip changes here behind the drawing code's back, so the remembered one is
  // forgotten.
  XlClipChanged(state, kXlClipUnknown, nullptr, 0);
  XlWriteOperator(stream, kSetClipToPage);
  UByte(stream, 1, kColorSpace);
  XlWriteOperator(stream, kSetColorSpace);
  XlWriteReal32(stream, 0.0f);
  XlWriteAttribute(stream, kGrayLevel);
  XlWriteOperator(stream, kSetPenSource);
  XlWriteUInt16(stream, 2);
  XlWriteAttribute(stream, kPenWidth);
  XlWriteOperator(stream, kSetPenWidth);
  // Without a brush the rectangle is just an outline; a filled one would cover the page already
  // drawn.
  UByte(stream, 0, kNullBrush);
  XlWriteOperator(stream, kSetBrushSource);
  state.brushGrey = -1;
  if (state.rop3 != 252) {
    UByte(stream, 252, kRop3);
    XlWriteOperator(stream, kSetROP);
    state.rop3 = 252;
  }
  const RECTL& box = pdev.xlFrame.borderBox;
  XlWriteSInt16Box(stream, int16_t(box.left), int16_t(box.top), int16_t(box.right), int16_t(box.bottom));
  XlWriteAttribute(stream, kBoundingBox);
  XlWriteOperator(stream, kRectangle);
  XlWriteOperator(stream, kPopGS);
}

// The N-up slot of the page about to start; none when the count or order has none.
std::optional<int> PageSlot(pcl::PclDevmode& d, int32_t pageCount) {
  // Latches the orientation of the job's first page. The sheet is divided by it, so a later page
  // turned the other way does not change the layout.
  if (d.firstPageOrientationSet == 0) {
    d.firstPageOrientationSet = 1;
    d.firstPageOrientation = d.pub.dmOrientation;
  }
  int order = d.pageOrder;
  // A booklet overrides the chosen page order: 3 for a landscape first page, otherwise 1.
  if (d.bookletPrint != 0) order = d.firstPageOrientation == 2 ? 3 : 1;
  return XlNupSlot(d.pagesPerSheet, pageCount, d.pub.dmOrientation, order);
}

// The page's origin, scale and boxes; false for an N-up page without a placement.
bool PlacePage(pcl::PclPdev& pdev, int slot, BYTE& orientation, int16_t& originX, int16_t& originY) {
  pcl::PclDevmode& d = pdev.devmode;
  pcl::XlPageFrame& frame = pdev.xlFrame;
  float scale = 1;
  // N-up comes before fitting to another paper. Its placement may turn the sheet, so orientation
  // is overwritten for the BeginPage that follows.
  if (d.pagesPerSheet > 1) {
    const std::optional<XlPagePlacement> placement =
        SetupXlPage(d, pdev.geometry, pdev.paperCode, pdev.resolution, d.pagesPerSheet, slot);
    if (!placement) return false;
    frame.pageBox = placement->pageBox;
    frame.originBox = placement->originBox;
    frame.borderBox = placement->borderBox;
    scale = placement->scale;
    orientation = BYTE(placement->sheetOrientation);
    originX = int16_t(frame.pageBox.left);
    originY = int16_t(frame.pageBox.top);
  } else if (d.customPaper != 0) {
    const XlFitToPage fit = ComputeXlFitToPage(d, pdev.geometry, pdev.resolution);
    frame.pageBox = fit.pageBox;
    frame.originBox = fit.originBox;
    frame.borderBox = fit.borderBox;
    frame.outputPrintableWidth = fit.outputPrintableWidth;
    frame.outputPrintableHeight = fit.outputPrintableHeight;
    scale = fit.scale;
    originX = fit.originX;
    originY = fit.originY;
  } else {
    const int16_t margin = int16_t(pdev.resolution / 6);
    if (d.scalePercent != 100) scale = float(d.scalePercent) / 100.0f;
    // Full-size and reduced pages start at the margin, enlarged ones at the corner. At 600 dpi, 75
    // percent gives scale 0.75 and origin 100; 150 percent gives scale 1.5 and origin 0.
    originX = originY = d.scalePercent == 100 || scale < 1 ? margin : 0;
    frame.pageBox = RECTL{0, 0, LONG(float(pdev.band.pageWidth) * scale), LONG(float(pdev.band.pageHeight) * scale)};
    frame.originBox = frame.pageBox;
    frame.borderBox = RECTL{};
  }
  frame.pageScaleX = frame.pageScaleY = scale;
  return true;
}

}  // namespace

// Lets the shared PJL writers write into the XL stream. The sink keeps a bare pointer, so the
// stream must outlive it, and an error already on the stream makes the write report failure too.
pcl::PjlSink XlStreamSink(XlStream* stream) {
  return pcl::PjlSink{[](void* target, const void* bytes, DWORD length) -> BOOL {
                        auto* s = static_cast<XlStream*>(target);
                        XlWriteRaw(s, bytes, length);
                        return s->errorState == 0;
                      },
                      stream};
}

// Gives up at the first failed write. pjlJobOpen is set after the last one, so WriteXlJobEnd can
// tell whether the whole header went out.
BOOL WriteXlJobHeader(pcl::PclPdev& pdev) {
  pcl::PclDevmode& d = pdev.devmode;
  const pcl::PjlSink sink = XlStreamSink(pdev.xlStream);

  if (!sink.Write(pcl::PjlJobOpening(d, pdev.documentName))) return FALSE;

  if (!pcl::WriteBindingAndGutters(sink, d) || !pcl::WriteFinishing(sink, d) || !pcl::WriteStaplePosition(sink, d) ||
      !pcl::WritePunchHoles(sink, d) || !pcl::WriteSecurityAndUser(sink, d))
    return FALSE;

  std::string settings = pcl::PjlEconomodeAndOutbin(d);
  settings += PaperLines(pdev);
  settings += std::string("@PJL SET RESOLUTION = ") + (pdev.resolution == 300 ? "300" : "600") + kCrLf;
  settings += std::string("@PJL SET INTRAY =") + pcl::PjlTrayName(d.sourceIndex) + kCrLf;
  const bool collated = (d.pub.dmCollate == 1 || d.printerCollate == 1) && d.pub.dmCopies > 1;
  // QTY repeats the whole set while COPIES repeats each page, which is why PageCopies asks for one
  // copy per sheet when collating.
  settings += std::string(collated ? "@PJL SET QTY = " : "@PJL SET COPIES = ") + std::to_string(d.pub.dmCopies) + kCrLf;
  settings += std::string("@PJL SET MEDIATYPE = ") +
              (d.mediaType == 1   ? "TRANSPARENCY"
               : d.mediaType == 2 ? "SPECIAL"
                                  : "PLAIN") +
              kCrLf;
  // Shift and criss-cross exclude each other: the staple setting picks which one follows the job's
  // choice, and the other is switched off explicitly.
  if (d.staple == 1)
    settings += std::string("@PJL SET SHIFT = ") + (d.jobOffset != 0 ? "ON" : "OFF") + kCrLf +
                "@PJL SET CRISSCROSS = OFF" + kCrLf;
  else
    settings += std::string("@PJL SET CRISSCROSS = ") + (d.crissCross == 1 ? "ON" : "OFF") + kCrLf +
                "@PJL SET SHIFT = OFF" + kCrLf;
  settings += "@PJL SET DENSITYBIAS = " + std::to_string(d.densityAdjust) + kCrLf;
  if (d.slowSpeedSet == 1)
    settings += std::string("@PJL SET SLOWSPEED = ") + (d.slowSpeedOn == 1 ? "ON" : "OFF") + kCrLf;
  if (pcl::DriverAnnouncesNup(pcl::PclDriver::kodoxl))
    settings += "@PJL SET DRIVERNUP = " + std::to_string(d.pagesPerSheet) + kCrLf;
  if (!sink.Write(settings)) return FALSE;

  d.pjlJobOpen = 1;
  return TRUE;
}

// The order is fixed: the exit sequence puts the printer into PJL, ENTER LANGUAGE hands over to
// PCL XL, and then come the stream header, the session and the data source from which embedded
// data is read.
void WriteXlJobStart(pcl::PclPdev& pdev) {
  XlStream* stream = pdev.xlStream;
  XlWriteRaw(stream, kUniversalExit, sizeof kUniversalExit - 1);
  WriteXlJobHeader(pdev);
  static constexpr char kEnter[] = "@PJL ENTER LANGUAGE=PCLXL\n";
  XlWriteRaw(stream, kEnter, sizeof kEnter - 1);
  XlWriteStreamHeader(stream);
  // Units per measure equal the resolution, so one user unit is one dot and boxes computed in dots
  // need no conversion.
  XlWriteUInt16XY(stream, uint16_t(pdev.resolution), uint16_t(pdev.resolution));
  XlWriteAttribute(stream, kUnitsPerMeasure);
  UByte(stream, 0, kMeasure);
  XlWriteOperator(stream, kBeginSession);
  UByte(stream, 0, kSourceType);
  UByte(stream, 1, kDataOrg);
  XlWriteOperator(stream, kOpenDataSource);
}

void ReleaseXlFonts(pcl::PclPdev& pdev) {
  ReleaseXlFonts(pdev.xlStream, static_cast<XlSoftFontSlot*>(pdev.downloadedFonts), pdev.downloadedFontCapacity,
                 pdev.downloadedFontUsed, pdev.nextFontSlot);
}

// Opens a logical page and, before the first one, the job. pageCount holds the pages before this
// one until it goes up near the end, so SendXlPage sees a count that includes the current page.
BOOL StartXlPage(pcl::PclPdev& pdev) {
  XlStream* stream = pdev.xlStream;
  if (stream == nullptr) return FALSE;
  pcl::PclDevmode& d = pdev.devmode;
  ResetXlPageState(XlPageStateOf(d));
  BYTE orientation = d.pub.dmOrientation == 2 ? 1 : 0;
  if (pdev.pageCount == 0) {
    if (Spooled(stream)) stream->channel.layoutOp = pcl::kLayoutHeader;
    WriteXlJobStart(pdev);
    // The header's bytes must leave the buffer before layoutOp changes, or they would be recorded
    // as part of the page.
    if (Spooled(stream)) XlFlush(stream);
  }
  if (Spooled(stream)) stream->channel.layoutOp = pcl::kLayoutPageStart;

  const int32_t n = d.pagesPerSheet;
  // Guards the modulo by n below.
  if (n < 1) return FALSE;
  int slot = 1;
  if (n > 1) {
    const std::optional<int> found = PageSlot(d, pdev.pageCount);
    if (!found) return FALSE;
    slot = *found;
  }
  int16_t originX = 0, originY = 0;
  if (!PlacePage(pdev, slot, orientation, originX, originY)) return FALSE;

  // With four pages a sheet, counts 0, 4 and 8 begin a sheet; the pages between share the open
  // one.
  const bool sheetStart = pdev.pageCount % n == 0;
  if (sheetStart)
    WriteXlBeginPage(stream, d, pdev.paperCode, pdev.customWidthMm, pdev.customLengthMm, pdev.pageCount, orientation);
  // Origin and scale build on the current matrix, so it is reset for each logical page; otherwise
  // the second slot would be placed relative to the first.
  XlWriteOperator(stream, kSetPageDefaultCTM);
  XlWriteSInt16XY(stream, originX, originY);
  XlWriteAttribute(stream, kPageOrigin);
  XlWriteOperator(stream, kSetPageOrigin);
  // Scaling comes after the origin, so the origin is in unscaled dots.
  XlWriteReal32XY(stream, pdev.xlFrame.pageScaleX, pdev.xlFrame.pageScaleY);
  XlWriteAttribute(stream, kPageScale);
  XlWriteOperator(stream, kSetPageScale);
  // These settings hold for the whole sheet, so later slots do not repeat them.
  if (sheetStart) {
    UByte(stream, 1, kClipMode);
    XlWriteOperator(stream, kSetClipMode);
    XlWriteSInt16XY(stream, 0, 0);
    XlWriteAttribute(stream, kPoint);
    XlWriteOperator(stream, kSetCursor);
    UByte(stream, 1, kColorSpace);
    XlWriteOperator(stream, kSetColorSpace);
    pdev.xlFrame.greySpaceSet = 1;
    pdev.xlFrame.lastSolidColor = 0;
  }
  ++pdev.pageCount;
  NextSection(stream, pcl::kLayoutPageBody);
  return stream->errorState == 0;
}

BOOL SendXlPage(pcl::PclPdev& pdev) {
  XlStream* stream = pdev.xlStream;
  if (stream == nullptr) return FALSE;
  pcl::PclDevmode& d = pdev.devmode;
  const int32_t n = d.pagesPerSheet;
  WriteXlPageWatermark(pdev);
  if (d.pageBorder != 0 && n != 1) WriteSeparatorLine(stream, pdev);
  // Replay may change the page order, so a recorded page cannot count on a font downloaded by an
  // earlier one.
  if (Spooled(stream)) ReleaseXlFonts(pdev);
  if (n > 0 && pdev.pageCount % n == 0) {
    NextSection(stream, pcl::kLayoutSheetEnd);
    EndSheet(stream, d);
    // Gives a duplex job's cover an empty back, so that the next page starts a new sheet. A count
    // of 1 gets here just with one page per sheet.
    if (d.coverPage == 1 && pdev.pageCount == 1 && d.duplexMode != 1 && d.coverSimplex != 1) {
      WriteXlCoverBackPage(stream, d, pdev.paperCode, pdev.customWidthMm, pdev.customLengthMm,
                           d.pub.dmOrientation == 2 ? 1 : 0);
      EndSheet(stream, d);
    }
  }
  BOOL sent = TRUE;
  // The page's bytes are flushed first so that the empty page-end record follows them.
  if (Spooled(stream)) {
    XlFlush(stream);
    sent = pcl::LayoutSpoolWrite(&stream->channel, pcl::kLayoutPageEnd, nullptr, 0);
  }
  if (!stream->channel.bookletPrint) {
    XlFlush(stream);
    if (stream->channel.layoutSpool == nullptr)
      sent = pcl::FlushToPrinter(stream->channel.output, stream->channel.printer) && sent;
  }
  // Output the printer did not take stops the stream: the rest of the job would be a fragment.
  if (!sent && stream->errorState == 0) {
    ++stream->errorCount;
    stream->errorState = kXlOutputRefused;
  }
  return stream->errorState == 0;
}

BOOL WriteXlJobEnd(pcl::PclPdev& pdev) {
  XlStream* stream = pdev.xlStream;
  if (stream == nullptr) return FALSE;
  pcl::PclDevmode& d = pdev.devmode;
  NextSection(stream, pcl::kLayoutSheetEnd);
  const int32_t n = d.pagesPerSheet;
  // A spooled job's last page file is closed: its replay ends the unfinished sheet.
  if (n != 0 && pdev.pageCount % n != 0 && !Spooled(stream)) EndSheet(stream, d);
  // Fonts are released while the session is still open; the operators that follow close it.
  ReleaseXlFonts(pdev);
  if (Spooled(stream)) {
    XlFlush(stream);
    if (stream->channel.layoutSpool != nullptr) stream->channel.layoutSpool->replayPrinter = stream->channel.printer;
    stream->channel.layoutOp = pcl::kLayoutJobEnd;
  }
  if (d.pjlJobOpen == 1) {
    XlWriteOperator(stream, kCloseDataSource);
    XlWriteOperator(stream, kEndSession);
    static constexpr char kEnd[] = "\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X";
    XlWriteRaw(stream, kEnd, sizeof kEnd - 1);
  }
  return stream->errorState == 0;
}

}  // namespace kodoxl
