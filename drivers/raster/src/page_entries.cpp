// Pages and bands: a sheet starts white at its first page, waits for its last, and goes to the
// hand-off when complete.
#include <algorithm>
#include <cstring>

#include "entries.h"
#include "handoff.h"
#include "paper_table.h"
#include "placement.h"
#include "pdev.h"

namespace qx71xpgd {

namespace {

bool OnePagePerSheet(const PageRecord& page) { return page.PagesPerSheet <= 1; }

// The cover sheet's back stays blank when the device is told so (NoBlankPaperOutMode 2).
void AfterSheet(Pdev& pdev) {
  // Callers hold DriverLock, which is a plain mutex, so taking it again here would deadlock.
  // Example with a cover: after page 1, JobPages goes from 1 to 2 for the blank back and BackSide
  // returns to 0, so the next StartPage counts page 3 on a front side.
  PageRecord& page = pdev.Page;
  if (!pdev.Duplex) return;
  pdev.BackSide = !pdev.BackSide;
  const auto& paper = pdev.Resolved.Record.PaperSettings;
  if (OnePagePerSheet(page) && !page.Booklet && paper.CoverSheet != 0 && pdev.Resolved.NoBlankPaperOutMode == 2 &&
      page.PageCounter == 1) {
    DriverJobState& job = JobState();
    ++job.JobPages;
    ++job.InsertedBlanks;
    page.PageCounter = job.JobPages;
    pdev.BackSide = 0;
    pdev.BackFlip = 0;
  }
}

}  // namespace

BOOL StartPage(SURFOBJ* pso) {
  std::lock_guard guard(DriverLock());
  DriverJobState& job = JobState();
  job.PageSent = false;
  job.StartDocSeen = false;
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev == nullptr) return FALSE;
  PageRecord& page = pdev->Page;
  // Only a PDEV with a bitmap counts pages. Page 1's values go into the job state, not the PDEV,
  // so that later pages can read them even when they run on another PDEV.
  if (pdev->PageBitmap != nullptr) {
    ++job.JobPages;
    page.PageCounter = job.JobPages;
    if (job.JobPages == 1) {
      job.FirstLandscape = page.Landscape;
      job.FirstPageLandscape = pdev->Resolved.Landscape;
      job.FirstBmpRotate = page.BmpRotate;
      job.FirstPaperSize =
          pdev->HasDevmode ? pdev->Devmode[0].dmPaperSize : pdev->Papers[pdev->Resolved.PaperIndex].DevmodeSize;
      job.FirstPaperCode = pdev->Resolved.PaperCode;
      job.FirstPaperIndex = pdev->Resolved.PaperIndex;
      job.FirstZoom = page.ZoomPerMille;
      job.FirstDocWidth = page.DocWidth;
      job.FirstDocLength = page.DocLength;
    }
  }
  page.FirstDocWidth = job.FirstDocWidth;
  page.FirstDocLength = job.FirstDocLength;
  page.FirstZoom = job.FirstZoom;
  page.FirstLandscape = job.FirstLandscape;
  page.JobPagesAtStart = job.JobPages;
  page.FirstPageLandscape = job.FirstPageLandscape;
  // A portrait page among landscape ones keeps the vertical offset the job's first such page had.
  if (page.PagesPerSheet > 1 && !page.PageLandscape && page.FirstPageLandscape) {
    // Page 1 computes the offset afresh even if one is remembered; later pages reuse it, so they
    // line up with each other.
    if (job.JobPages == 1 || !job.OffsetRemembered) {
      job.RememberedOffset = TurnedPortraitOffset(page);
      job.OffsetRemembered = true;
    }
    page.RememberedOffset = job.RememberedOffset;
  }

  const auto& paper = pdev->Resolved.Record.PaperSettings;
  // Needs the PageCounter set above. Without a DEVMODE, bin 7 is passed, which SourceIndexOfBin
  // has no case for, so the tray is 0, automatic.
  pdev->Casset = paper.CoverSheet != 0 && page.PageCounter == 1
                     ? paper.CoverSource
                     : TrayOfBin(pdev->HasDevmode ? pdev->Devmode[0].dmDefaultSource : SHORT(7));

  const LONG n = std::max<LONG>(page.PagesPerSheet, 1);
  // With 4 pages per sheet, pages 1, 5 and 9 clear the bitmaps and the others draw onto what is
  // there. n == 1 needs its own test because a remainder by 1 is never 1. Setting the bytes to
  // 0xFF makes the sheet white.
  if (n == 1 || page.PageCounter % n == 1 || page.Booklet) {
    if (pdev->StrokeBitmap != nullptr) std::memset(pdev->StrokeBitmap, 0xFF, pdev->BitmapBytes);
    if (pdev->PageBitmap != nullptr) std::memset(pdev->PageBitmap, 0xFF, pdev->BitmapBytes);
    page.PageStarted = 1;
    page.PagePending = 1;
    page.PageDrawn = 0;
    // The added 1 keeps the position non-zero even for band 0; SendPage skips the hand-off when it
    // is 0.
    page.BandPosition = page.BandCounter + 1;
  }
  return TRUE;
}

BOOL SendPage(SURFOBJ* pso) {
  std::lock_guard guard(DriverLock());
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev == nullptr) return FALSE;
  JobState().PageSent = true;
  PageRecord& page = pdev->Page;
  if (pdev->PageBitmap == nullptr) return FALSE;
  const LONG n = std::max<LONG>(page.PagesPerSheet, 1);
  // With 4 pages per sheet, pages 1 to 3 return here with PagePending still set, and page 4 hands
  // the sheet on.
  if (n > 1 && page.PageCounter % n != 0 && !page.Booklet) return TRUE;
  BOOL result = FALSE;
  if (page.PagePending && page.BandPosition != 0) {
    // Cleared first because SendPageImage expects it so; a failed hand-off is therefore not
    // repeated.
    page.PagePending = 0;
    result = SendPageImage(*pdev, pso) ? TRUE : FALSE;
  }
  page.BandPosition = 0;
  page.PageStarted = 0;
  page.PagePending = 0;
  // A duplex booklet leaves BackSide as it is; otherwise the side changes even after a failed
  // hand-off.
  if (pdev->Duplex && page.Booklet) return result;
  AfterSheet(*pdev);
  return result;
}

// The whole page is one band: this starts it at 0,0, and NextBand hands the sheet on and answers
// -1,-1, which tells GDI that no band is left.
BOOL StartBanding(SURFOBJ* pso, POINTL* pptl) {
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev == nullptr || pptl == nullptr) return FALSE;
  pdev->Page.BandPosition = 0;
  *pptl = {0, 0};
  return TRUE;
}

BOOL NextBand(SURFOBJ* pso, POINTL* pptl) {
  std::lock_guard guard(DriverLock());
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev == nullptr || pptl == nullptr) return FALSE;
  PageRecord& page = pdev->Page;
  page.BandPosition = page.BandCounter + 1;
  BOOL result = TRUE;
  if (pdev->PageBitmap != nullptr && page.PagePending) {
    page.PagePending = 0;
    result = SendPageImage(*pdev, pso) ? TRUE : FALSE;
    if (!(pdev->Duplex && page.Booklet)) AfterSheet(*pdev);
    JobState().PageSent = true;
  }
  page.BandPosition = 0;
  page.PageStarted = 0;
  page.PagePending = 0;
  *pptl = {-1, -1};
  return result;
}

}  // namespace qx71xpgd
