// kodo5e's page life cycle: the job's start on its first page, the frame of every page on its
// sheet, the sheet's set-up and end, and the job's end.
#include <algorithm>
#include <cstring>

#include "driver_job.h"
#include "kodo5e/hpgl2_context.h"
#include "kodo5e/job_header.h"
#include "kodo5e/page_frame.h"
#include "kodo5e/sheet_commands.h"
#include "kodo5e_entries.h"
#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/pdev_entries.h"

namespace kodo5e {

// Asked anew at the page start, the page end and the job end, so both fields must stay the same
// throughout a job; otherwise its pages would be split between two routes.
bool ThroughLayoutSpool(const pcl::PclDevmode& d) { return d.bookletPrint != 0 || d.reverseOrder != 0; }

namespace {

// Whether the page just started carries the watermark drawn at `background` (1 at its start, else
// at its end).
bool WatermarkOnThisPage(const pcl::PclPdev& pdev, bool background) {
  // Both callers ask after the page has been counted, so a count of 1 means the first page. A
  // background value other than 1 puts the watermark at the page's end.
  const pcl::PclDevmode& d = pdev.devmode;
  return d.watermarkOn != 0 && (d.watermarkBackground == 1) == background &&
         (d.watermarkFirstPageOnly == 0 || pdev.pageCount == 1);
}

using pcl::PclDevmode;
using pcl::PclPdev;

// Valid once the first page has written the job start, which fills in these three values.
AnnouncedPaper PaperOf(const PclPdev& pdev) {
  return AnnouncedPaper{pdev.paperCode, pdev.customWidthMm, pdev.customLengthMm};
}

void ClearPatternCache(PclPdev& pdev) { std::fill(std::begin(pdev.patternCache), std::end(pdev.patternCache), 0); }

BOOL WriteText(pcl::PclChannel& channel, const char* text) { return pcl::WriteDeviceString(&channel, text); }

// The position of the page on its sheet (1..N), the slot it takes and whether it is on a back side.
struct SheetPlace {
  // Stays 0 for a page alone on its sheet, whose placement does not use it.
  int slot = 0;
  bool backSide = false;
};

// Runs before the page is counted, so pageCount is the number of pages already started.
SheetPlace PlaceOnSheet(const PclPdev& pdev) {
  const PclDevmode& d = pdev.devmode;
  const int n = d.pagesPerSheet;
  SheetPlace place;
  if (n == 1) {
    // With a cover page the count starts one page later: pages 1 and 2 are both fronts and page 3
    // is a back. Without one, page 2 is already a back.
    const int32_t counted = d.coverPage == 1 && pdev.pageCount > 0 ? pdev.pageCount - 1 : pdev.pageCount;
    place.backSide = counted % 2 == 1;
    return place;
  }
  // With four pages a sheet, counts 0 to 3 give positions 1 to 4 (3 + 1 leaves 0, which becomes
  // 4), and count 4 starts again at 1.
  int position = (pdev.pageCount + 1) % n;
  if (position == 0) position = n;
  const bool firstLandscape = d.firstPageOrientation == 2;
  // A booklet fixes its own order from the first page's orientation and overrides the chosen page
  // order.
  const int order = d.bookletPrint != 0 ? (firstLandscape ? 3 : 1) : d.pageOrder;
  place.slot = NupSlot(n, position, order, firstLandscape);
  // Whole sheet sides already filled decide the side: with four a sheet, counts 4 to 7 are a back
  // and 8 to 11 a front.
  place.backSide = (pdev.pageCount / n) % 2 == 1;
  return place;
}

// The frame of a page alone on its sheet: registration base, scale and drawing area.
bool SinglePagePlacement(const PclPdev& pdev, PagePlacement& p) {
  const PclDevmode& d = pdev.devmode;
  if (d.customPaper != 0) return ComputeFitToPage(d, pdev.geometry, pdev.resolution, p);
  const pcl::PaperRecord& c = pdev.geometry.records[DocumentPaperRecord(d)];
  // Brings the margins from 600 dpi units to the job's resolution. At 1200 dpi the factor is 2, so
  // a marginX of 150 gives (150 - 142) * 2 = 16 in portrait and (150 - 115) * 2 = 70 in landscape.
  const int32_t factor = pdev.resolution / 600;
  p = PagePlacement{};
  p.x0 = (c.marginX - (d.pub.dmOrientation == 2 ? 115 : 142)) * factor;
  p.y0 = (c.marginY - 100) * factor;
  p.logicalPageWidth = pdev.frame.printableWidth;
  p.logicalPageHeight = pdev.frame.printableHeight;
  p.sheetOrientation = d.pub.dmOrientation;
  // 80 percent gives a scale of 0.8 and keeps the base; 150 percent gives 1.5 and also moves the
  // base back by 100 in both directions.
  if (d.scalePercent != 100) {
    p.scale = float(d.scalePercent) / 100.0f;
    if (d.scalePercent > 100) p.x0 -= 100, p.y0 -= 100;
  }
  return true;
}

BOOL WriteRegistration(pcl::PclChannel& channel, int32_t x, int32_t y, int32_t resolution) {
  char command[64];
  const int length = RegistrationCommand(command, sizeof command, x, y, resolution);
  return length > 0 && pcl::WriteDeviceBytes(&channel, command, DWORD(length));
}

// The page's registration offsets, by the job's route.
BOOL WritePageRegistration(PclPdev& pdev, int32_t x, int32_t y, bool backSide, int32_t sheetOrientation) {
  pcl::PclChannel& channel = pdev.channel;
  const PclDevmode& d = pdev.devmode;
  // A booklet page's offsets are recorded beside the spool, not written as a command, in 1/720
  // inch: 300 dots at 600 dpi become 360. The empty write marks the page start, and what follows
  // belongs to the page body.
  if (d.bookletPrint != 0) {
    pcl::RecordPageOffsets(channel, pdev.pageCount, int32_t(float(x) * 720.0f / float(pdev.resolution)),
                           int32_t(float(y) * 720.0f / float(pdev.resolution)));
    const BOOL started = pcl::LayoutSpoolWrite(&channel, pcl::kLayoutPageStart, "", 0);
    channel.layoutOp = pcl::kLayoutPageBody;
    return started;
  }
  if (d.reverseOrder == 1 && d.duplexMode != 1)
    return RecordSheetRegistration(channel, d, pdev.pageCount, pdev.resolution, x, y, backSide, sheetOrientation);
  // The other reverse-order jobs mark the page start too, but carry their registration as an
  // ordinary command inside the page body.
  if (d.reverseOrder != 0) {
    if (!pcl::LayoutSpoolWrite(&channel, pcl::kLayoutPageStart, "", 0)) return FALSE;
    channel.layoutOp = pcl::kLayoutPageBody;
  }
  return WriteRegistration(channel, x, y, pdev.resolution);
}

}  // namespace

// For a font with id 7 the printer gets ESC*c7d2F, which deletes that font. A failed write does
// not stop the loop, and the table is emptied in any case, so later text has to download its fonts
// again.
void ReleaseSoftFonts(PclPdev& pdev) {
  auto* slots = static_cast<pcl::SoftFontSlot*>(pdev.downloadedFonts);
  if (slots != nullptr) {
    for (int32_t i = 0; i < pdev.downloadedFontUsed && i < pdev.downloadedFontCapacity; ++i) {
      char command[40];
      const int length = pcl::FormatPcl(command, sizeof command, "\x1B*c%ud%uF", {slots[i].fontId, 2u});
      if (length > 0) pcl::WriteDeviceBytes(&pdev.channel, command, DWORD(length));
    }
    // The slots' arrays belong to the context's allocation chain and go with it.
    std::memset(slots, 0, sizeof(pcl::SoftFontSlot) * std::size_t(std::max(pdev.downloadedFontCapacity, 0)));
  }
  pdev.downloadedFontUsed = 0;
  pdev.nextFontSlot = 0;
}

// Until the increment further down, pageCount is the number of earlier pages, and the job start,
// sheet start and side are all chosen from it. A failure before that point returns with the page
// uncounted.
BOOL StartPage(PclPdev& pdev) {
  pcl::PclChannel& channel = pdev.channel;
  PclDevmode& d = pdev.devmode;
  // HP-GL/2 is left while the remembered state still describes the printer; only then is that
  // state forgotten, so the new page sends its settings afresh.
  LeaveHpgl2(channel, pdev.remembered);
  pcl::ResetRememberedCommands(pdev.remembered);
  const int n = d.pagesPerSheet;
  // Also keeps the remainders and divisions by n below from meeting a zero.
  if (n != 1 && n != 2 && n != 4 && n != 8) return FALSE;

  if (pdev.pageCount == 0) {
    AnnouncedPaper paper;
    if (!WritePclJobStart(channel, d, pdev.documentName, pdev.resolution, int32_t(pdev.rasterPresentation),
                          pcl::DriverAnnouncesNup(pcl::PclDriver::kodo5e), paper))
      return FALSE;
    pdev.paperCode = paper.paperCode;
    pdev.customWidthMm = paper.customWidthMm;
    pdev.customLengthMm = paper.customLengthMm;
  }
  // Fixed once for the job and before PlaceOnSheet reads it, so a later page turned the other way
  // does not change the slot order.
  if ((n != 1 || d.duplexMode != 0) && d.firstPageOrientationSet == 0) {
    d.firstPageOrientation = d.pub.dmOrientation;
    d.firstPageOrientationSet = 1;
  }
  SheetPlace place = PlaceOnSheet(pdev);
  PagePlacement p;
  const bool placed = n == 1 ? SinglePagePlacement(pdev, p)
                             : ComputeNupPlacement(d, pdev.geometry, pdev.resolution, pdev.paperCode, place.slot, p);
  if (!placed) return FALSE;
  pdev.logicalPageWidth = p.logicalPageWidth;
  pdev.logicalPageHeight = p.logicalPageHeight;
  pdev.pageScale = p.scale;
  pdev.nupFrame = p.nupFrame;
  if (ThroughLayoutSpool(d)) channel.layoutOp = pcl::kLayoutPageStart;

  const AnnouncedPaper paper = PaperOf(pdev);
  // Only the first page of a sheet side writes the set-up: with four a sheet, at counts 0, 4 and
  // 8.
  if (pdev.pageCount % n == 0) {
    if (!WriteSheetSetup(channel, d, paper, pdev.pageCount, place.backSide)) return FALSE;
    if (!WriteOrientation(channel, d, p.sheetOrientation)) return FALSE;
  }
  if (!WritePageMargins(channel)) return FALSE;
  int32_t x = p.x0, y = p.y0;
  // On a landscape sheet the axes are turned, so a base of (30, 50) is registered as (50, -30).
  if (p.sheetOrientation == 2) x = p.y0, y = -p.x0;
  if (d.bookletPrint == 0) MirrorBackSideOffset(d, place.backSide, x, y, p.sheetOrientation);
  pdev.registrationX = x;
  pdev.registrationY = y;
  if (!WritePageRegistration(pdev, x, y, place.backSide, p.sheetOrientation)) return FALSE;
  if (pdev.pageCount == 0 && !WriteText(channel, kHpgl2Initialisation)) return FALSE;

  // From here the count includes this page, as the watermark test below and the sheet-end test in
  // SendPage expect.
  ++pdev.pageCount;
  BOOL framed = SetupHpgl2Page(channel, pdev.remembered, pdev.band.pageWidth, pdev.band.pageHeight, pdev.pageScale,
                               pdev.resolution);
  // A background watermark goes down before the page's content. The input window is reset first so
  // that no earlier clip cuts it, and HP-GL/2 is left again before it is drawn.
  if (framed && WatermarkOnThisPage(pdev, true)) {
    framed = EnterHpgl2(channel, pdev.remembered) &&
             (std::strcmp(pdev.remembered.lastInputWindow, "IW;") == 0 ||
              pcl::WriteInputWindow(channel, pdev.remembered, "IW;")) &&
             LeaveHpgl2(channel, pdev.remembered);
    if (framed) PrintWatermark(pdev);
  }
  framed = framed && pcl::SetSourceTransparency(channel, pdev.remembered, 1) &&
           pcl::SetPatternTransparencyOpaque(channel, pdev.remembered);
  if (ThroughLayoutSpool(d)) channel.layoutOp = pcl::kLayoutPageBody;
  return framed;
}

BOOL SendPage(PclPdev& pdev) {
  pcl::PclChannel& channel = pdev.channel;
  pcl::RememberedCommands& memory = pdev.remembered;
  const PclDevmode& d = pdev.devmode;
  const int n = std::max(d.pagesPerSheet, 1);
  // The last drawing may have left a clip window, which would cut the border and watermark.
  // HP-GL/2 is left even when an earlier step failed.
  BOOL ok = EnterHpgl2(channel, memory);
  if (ok && std::strcmp(memory.lastInputWindow, "IW;") != 0) ok = pcl::WriteInputWindow(channel, memory, "IW;");
  ok = LeaveHpgl2(channel, memory) && ok;
  if (ok && d.pageBorder != 0 && n != 1) ok = DrawNupPageBorder(channel, memory, pdev.nupFrame, pdev.resolution);
  if (ok && WatermarkOnThisPage(pdev, false)) PrintWatermark(pdev);
  // With four a sheet, page 4 ends its sheet here; a job of six pages leaves its second sheet
  // open, and EndJob closes it.
  if (ok && pdev.pageCount % n == 0) {
    if (ThroughLayoutSpool(d)) channel.layoutOp = pcl::kLayoutSheetEnd;
    ok = WriteSheetEnd(channel, d, pdev.pageCount, true);
  }
  // The page end is marked even after a failure. The layout may put pages in another order, so a
  // page cannot rely on fonts or patterns downloaded by an earlier one, and both records are
  // emptied.
  if (ThroughLayoutSpool(d)) {
    ok = pcl::LayoutSpoolWrite(&channel, pcl::kLayoutPageEnd, "", 0) && ok;
    ReleaseSoftFonts(pdev);
    ClearPatternCache(pdev);
    return ok;
  }
  return pcl::FlushToPrinter(channel.output, channel.printer) && ok;
}

}  // namespace kodo5e
