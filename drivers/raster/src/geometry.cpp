/*
 * Derives the pixel layout of a page from its paper, resolution and pages per sheet, then
 * describes the device to GDI from that layout. ComputePageGeometry fills the page record and the
 * surface size; FillGdiInfo reads them, so the geometry has to be computed first. FillGdiInfo also
 * asks ScaleFactor for the zoom, stores it in the page record and passes it to ScaleGdiInfo. On
 * later pages of a running job the first page's orientation, kept in the shared job state, still
 * decides how the sheet lies. FillDevInfo adds the default fonts and the palette held by the PDEV.
 */
#include "geometry.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "fax_paper_table.h"
#include "placement.h"

namespace qx71xpgd {

namespace {

// An index outside the list is clamped to its nearest end; a PaperCount of 0 still reads entry 0,
// so Papers must hold at least one entry.
const Paper& PaperAt(const Pdev& pdev, INT index) {
  const INT last = std::max(pdev.PaperCount, 1) - 1;
  return pdev.Papers[std::clamp(index, 0, last)];
}

// Pixels of a paper side at k = dpi / 100.
LONG SidePixels(LONG k, LONG tenths) { return k * tenths * 100 / 254; }

}  // namespace

const Paper& DocumentPaper(const Pdev& pdev) { return PaperAt(pdev, pdev.Resolved.PaperIndex); }

// Takes the first paper with the resolved code; a code missing from the list falls back to the
// document's paper.
const Paper& SheetPaper(const Pdev& pdev) {
  for (INT i = 0; i < pdev.PaperCount; ++i)
    if (pdev.Papers[i].Code == pdev.Resolved.PaperCode) return pdev.Papers[i];
  return DocumentPaper(pdev);
}

bool SheetLandscape(const Pdev& pdev, bool pageLandscape) {
  const LONG n = pdev.Page.PagesPerSheet;
  // An upright page at 2 per sheet needs a landscape sheet, since its two cells lie side by side;
  // at 4 per sheet it stays upright.
  return (n == 2 || n == 8) ? !pageLandscape : pageLandscape;
}

void ComputePageGeometry(Pdev& pdev) {
  PageRecord& page = pdev.Page;
  const DriverJobState& job = JobState();
  const bool continuing = JobInProgress() && job.JobPages > 0;
  std::memcpy(page.Signature, "PDEV", 4);
  std::memcpy(page.EndSignature, "PDEV", 4);
  DeriveSheet(pdev);
  const bool pageLandscape = pdev.Resolved.Landscape != 0;
  // A page that turns in mid-job must not turn the sheet, so once a page is counted the first
  // page's orientation decides.
  const bool deciding = continuing ? job.FirstPageLandscape != 0 : pageLandscape;
  const bool landscape = SheetLandscape(pdev, deciding);
  const Paper& sheet = SheetPaper(pdev);
  const LONG dpi = page.Resolution > 0 ? page.Resolution : 600;
  const LONG k = dpi / 100;
  const LONG width = landscape ? sheet.Length : sheet.Width;
  const LONG length = landscape ? sheet.Width : sheet.Length;
  page.Landscape = landscape;
  // Sides are in tenths of a millimetre: 2100 at 600 dpi (k = 6) gives 6 * 2100 * 100 / 254 = 4960
  // pixels.
  page.PageWidth = SidePixels(k, width);
  page.PageHeight = SidePixels(k, length);
  // The margin is 0.18 inch a side, 108 pixels at 600 dpi; the 36 * k below takes off both sides.
  page.LeftMargin = page.TopMargin = 18 * k;
  page.PrintableWidth = page.PageWidth - 36 * k;
  page.PrintableHeight = page.PageHeight - 36 * k;
  // Rounded up to whole 32-pixel units so that a row fills complete 4-byte words: 2100 at k = 6
  // gives 4962, then 4992 pixels, or 624 bytes a row.
  page.BitmapWidth = ((k * width * 1000 / 2539) + 31) / 32 * 32;
  page.BitmapHeight = ((k * length * 1000 / 2539) + 31) / 32 * 32;
  page.RowBytes = page.BitmapWidth / 8;
  page.Planes = 1;
  page.BitsPerPixel = 1;
  page.BmpRotate = landscape ? sheet.RotateLandscape : sheet.RotatePortrait;
  page.RowMarginX = page.RowMarginY = 18 * k;
  if (FaxBuild()) {
    // The fax papers' printable areas are the fax lines: the bitmap is that area, and its rows
    // are placed by the paper's offsets.
    const FaxPaperEntry& entry = FaxPaperOfCode(sheet.Code);
    const FaxPaperRecord& record = landscape ? entry.Landscape : entry.Portrait;
    page.PageWidth = k * record.Width;
    page.PageHeight = k * record.Height;
    page.PrintableWidth = page.PageWidth - 36 * k;
    page.PrintableHeight = page.PageHeight - 36 * k;
    page.BitmapWidth = k * record.PrintableWidth;
    page.BitmapHeight = k * record.PrintableHeight;
    // The fax width is not rounded to 32 pixels, so the padding to 4 bytes goes into the row size
    // instead.
    page.RowBytes = (page.BitmapWidth + 31) / 32 * 4;
    page.RowMarginX = k * record.Left;
    page.RowMarginY = k * record.Top;
    page.BmpRotate = record.Rotate;
  }
  // The grid follows the same deciding orientation as the sheet, otherwise cells and sheet would
  // disagree after a page turns.
  GridOf(page.PagesPerSheet, deciding, page.Rows, page.Columns);
  const Paper& document = DocumentPaper(pdev);
  // Unlike the sheet, the document's sides follow this page's own orientation; ScaleFactor fits
  // them into a cell.
  page.DocWidth = pageLandscape ? document.Length : document.Width;
  page.DocLength = pageLandscape ? document.Width : document.Length;
  page.PageLandscape = pageLandscape;
  page.PageCounter = continuing && job.PageSent ? job.JobPages : 0;
  page.BandCounter = 1;
  pdev.SurfaceWidth = page.BitmapWidth;
  pdev.SurfaceHeight = page.BitmapHeight;
  pdev.Stride = (page.BitmapWidth + 31) / 32 * 4;
  // Both factors are widened before the multiplication, so the product is not limited to the range
  // of LONG.
  pdev.BitmapBytes = static_cast<std::size_t>(pdev.Stride) * static_cast<std::size_t>(page.BitmapHeight);
  DeriveBinding(pdev);
}

// Without FitScale the stored zoom is returned as it is. With it, the page's printable area is
// fitted into one cell: on an A4 sheet at 600 dpi with 2 columns and 1 row, a cell is 3291 x 4744
// pixels and the page 4744 x 6799, so the ratios are 693 and 697 and the result is 693.
LONG ScaleFactor(Pdev& pdev) {
  PageRecord& page = pdev.Page;
  if (!page.FitScale) return page.ZoomPerMille;
  const LONG k = page.Resolution / 100;
  const LONG g = std::max<LONG>(page.Rows, 1), h = std::max<LONG>(page.Columns, 1);
  // Printable width and length of a cell of `paper` on a sheet in that orientation.
  auto cell = [&](const Paper& paper, bool landscape, LONG& u, LONG& e) {
    // Each cell gives up its own pair of margins, hence 36 * k once per column here and once per
    // row below.
    u = (SidePixels(k, landscape ? paper.Length : paper.Width) - 36 * k * h) / h;
    e = (SidePixels(k, landscape ? paper.Width : paper.Length) - 36 * k * g) / g;
  };
  const DriverJobState& job = JobState();
  const bool continuing = page.PagesPerSheet > 1 && JobInProgress() && job.JobPages > 0;
  const bool pageLandscape = pdev.Resolved.Landscape != 0;
  const bool turned = continuing && pageLandscape != (job.FirstPageLandscape != 0);
  LONG u = 0, e = 0;
  // For 2 and 8 pages per sheet the sheet lies opposite to the first page, which is exactly how a
  // turned page lies, so its own orientation is used unswapped.
  cell(SheetPaper(pdev), turned ? pageLandscape : SheetLandscape(pdev, pageLandscape), u, e);
  const LONG v = SidePixels(k, page.DocWidth) - 36 * k;
  const LONG t = SidePixels(k, page.DocLength) - 36 * k;
  // Sides too small for their margins give an unscaled 1000, which also keeps zero out of the
  // divisions below.
  if (v <= 0 || t <= 0 || u <= 0 || e <= 0) return 1000;
  // The smaller ratio wins, so neither side overflows the cell.
  LONG factor = std::min(e * 1000 / t, u * 1000 / v);
  if (!continuing) return factor;
  // Later pages of an N-up job are scaled to the cells of the job's first sheet.
  LONG u1 = 0, e1 = 0;
  // Stays the document's paper if the first paper's code is not in the list.
  const Paper* first = &DocumentPaper(pdev);
  for (INT i = 0; i < pdev.PaperCount; ++i)
    if (pdev.Papers[i].Code == job.FirstPaperCode) first = &pdev.Papers[i];
  cell(*first, SheetLandscape(pdev, job.FirstPageLandscape != 0), u1, e1);
  // Corrects the factor by first cell over current cell, in thousandths: 693 with widths 3000 and
  // 4000 gives 693 * 750 / 1000 = 519.
  const LONG byWidth = factor * (1000 * u1 / u) / 1000, byLength = factor * (1000 * e1 / e) / 1000;
  const SHORT paperSize = pdev.HasDevmode ? pdev.Devmode[0].dmPaperSize : DocumentPaper(pdev).DevmodeSize;
  const auto& paper = pdev.Resolved.Record.PaperSettings;
  // On the first page's paper only a turned page needs the correction. On another paper an
  // unturned page is corrected unless it is already fitted to an output paper, and a turned one
  // follows a single side chosen by the first page's orientation.
  if (paperSize == job.FirstPaperSize) {
    if (turned) factor = std::min(byWidth, byLength);
  } else if (!turned) {
    if (!(paper.UseOutputPaper != 0 && paper.FitToPaper != 0)) factor = std::min(byWidth, byLength);
  } else {
    factor = job.FirstPageLandscape ? byLength : byWidth;
  }
  return factor;
}

namespace {
void ScaleGdiInfo(Pdev& pdev, GDIINFO& info, LONG factor);
void GraphicEnhancedGdiInfo(const Pdev& pdev, GDIINFO& info);
}  // namespace

void FillGdiInfo(Pdev& pdev, GDIINFO& info) {
  PageRecord& page = pdev.Page;
  const DEVMODEW& dm = pdev.Devmode[0];
  const LONG quality = pdev.HasDevmode ? dm.dmPrintQuality : page.Resolution;
  const LONG yResolution = pdev.HasDevmode ? dm.dmYResolution : page.Resolution;
  const LONG k = page.Resolution / 100;
  std::memset(&info, 0, sizeof info);
  info.ulVersion = 0x400;
  info.ulTechnology = DT_RASPRINTER;
  // GDI expects whole millimetres here: 4744 pixels at k = 6 give 200. k is a divisor, so
  // Resolution must be at least 100.
  info.ulHorzSize = static_cast<ULONG>(page.PrintableWidth * 2539 / (k * 10000));
  info.ulVertSize = static_cast<ULONG>(page.PrintableHeight * 2539 / (k * 10000));
  info.ulHorzRes = static_cast<ULONG>(page.PrintableWidth);
  info.ulVertRes = static_cast<ULONG>(page.PrintableHeight);
  // The engine is told of a 24-bit device although the page record describes a one-bit bitmap.
  info.cBitsPixel = 24;
  info.cPlanes = 1;
  info.ulNumColors = 256;
  info.ulLogPixelsX = static_cast<ULONG>(quality);
  info.ulLogPixelsY = static_cast<ULONG>(yResolution);
  info.ulAspectX = static_cast<ULONG>(quality);
  info.ulAspectY = static_cast<ULONG>(yResolution);
  // Diagonal of the square pixel aspect, about 1.414 times the resolution: 848 at 600 dpi.
  info.ulAspectXY = static_cast<ULONG>(k * 1414 / 10);
  info.xStyleStep = info.yStyleStep = 1;
  info.denStyleStep = quality / 25;
  info.ptlPhysOffset = {18 * k, 18 * k};
  info.szlPhysSize = {page.PrintableWidth + 36 * k, page.PrintableHeight + 36 * k};
  info.ciDevice = {{6380, 3350, 0},
                   {2345, 6075, 0},
                   {1410, 932, 0},
                   {2000, 2450, 0},
                   {5210, 2100, 0},
                   {4750, 5100, 0},
                   {3127, 3290, 0},
                   12500,
                   12500,
                   12500,
                   585,
                   120,
                   0,
                   0,
                   0,
                   10000};
  info.ulHTPatternSize = 5;
  info.ulHTOutputFormat = 0;
  info.flHTFlags = 2;

  const LONG factor = ScaleFactor(pdev);
  // Stored for later readers; with FitScale off this writes back the value just read, so filling
  // again does not compound the zoom.
  page.ZoomPerMille = factor;
  const bool forJob = pdev.ForPrintJob != 0;
  page.ScaledRendering = pdev.Resolved.Record.PaperSettings.PaintApplication != 0;
  page.Scaled =
      (forJob && (pdev.Resolved.Record.LayoutSettings.NupLayout != 0 || page.PagesPerSheet > 1 || factor != 1000)) ||
      pdev.Resolved.Record.PaperSettings.PaintApplication != 0;
  // Scaling comes first because the graphic enhanced step copies the scaled sizes into the panning
  // fields and replaces some of the values set above.
  if (page.Scaled) ScaleGdiInfo(pdev, info, factor);
  if (GraphicEnhanced(pdev)) GraphicEnhancedGdiInfo(pdev, info);
}

namespace {

// The page GDI renders is the logical page scaled to its place on the sheet.
void ScaleGdiInfo(Pdev& pdev, GDIINFO& info, LONG factor) {
  const PageRecord& page = pdev.Page;
  const LONG k = page.Resolution / 100;
  const DEVMODEW& dm = pdev.Devmode[0];
  const LONG quality = pdev.HasDevmode ? dm.dmPrintQuality : page.Resolution;
  const LONG yResolution = pdev.HasDevmode ? dm.dmYResolution : page.Resolution;
  const LONG v = SidePixels(k, page.DocWidth) - 36 * k;
  const LONG t = SidePixels(k, page.DocLength) - 36 * k;
  const LONG m = 18 * k * factor / 1000 - (page.PagesPerSheet == 8 ? 1 : 0);
  info.ulHorzSize = info.ulHorzSize * static_cast<ULONG>(factor) / 1000;
  info.ulVertSize = info.ulVertSize * static_cast<ULONG>(factor) / 1000;
  // Pixel extents come from the document page, not from the sheet that the unscaled values
  // describe.
  info.ulHorzRes = static_cast<ULONG>(v * factor / 1000);
  info.ulVertRes = static_cast<ULONG>(t * factor / 1000);
  info.ptlPhysOffset = {m, m};
  info.szlPhysSize = {v * factor / 1000 + 2 * m, t * factor / 1000 + 2 * m};
  // The reported resolution shrinks with the page, so text keeps its proportion to it: 600 dpi at
  // factor 693 becomes 415.
  info.ulLogPixelsX = static_cast<ULONG>(factor * quality / 1000);
  info.ulLogPixelsY = static_cast<ULONG>(factor * yResolution / 1000);
  if (page.PagesPerSheet > 1) {
    JobState().SheetCarried = true;
    pdev.CarriedSheet = 1;
  }
}

void GraphicEnhancedGdiInfo(const Pdev& pdev, GDIINFO& info) {
  const LONG quality = pdev.HasDevmode ? pdev.Devmode[0].dmPrintQuality : pdev.Page.Resolution;
  const LONG scale = pdev.HasDevmode ? pdev.Devmode[0].dmScale : 100;
  info.cBitsPixel = 1;
  info.cPlanes = 1;
  info.ulNumColors = 8;
  info.ulNumPalReg = 256;
  // Adding 0.5 before the cast rounds to nearest, where the plain mode truncates.
  info.denStyleStep = static_cast<ULONG>(quality / 25.0 + 0.5);
  info.ulDevicePelsDPI = static_cast<ULONG>(scale * quality / 100.0 + 0.5);
  info.ulHTPatternSize = 15;
  info.flHTFlags = 0x28A;
  info.ulPanningHorzRes = info.ulHorzSize;
  info.ulPanningVertRes = info.ulVertSize;
  info.ciDevice = {{6700, 3300, 0},
                   {2100, 7100, 0},
                   {1400, 800, 0},
                   {0, 0, 0},
                   {0, 0, 0},
                   {0, 0, 0},
                   {3127, 3290, 0},
                   20000,
                   20000,
                   20000,
                   0,
                   0,
                   0,
                   0,
                   0,
                   0};
}

}  // namespace

void FillDevInfo(Pdev& pdev, DEVINFO& info) {
  const LONG quality = pdev.HasDevmode ? pdev.Devmode[0].dmPrintQuality : pdev.Page.Resolution;
  std::memset(&info, 0, sizeof info);
  info.flGraphicsCaps =
      GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE | GCAPS_OPAQUERECT | GCAPS_ARBRUSHOPAQUE;
  LOGFONTW font{};
  // Ten points in device pixels, rounded: (600 * 10 + 36) / 72 = 83. The negative sign makes GDI
  // take it as character height rather than cell height.
  font.lfHeight = -((quality * 10 + 36) / 72);
  font.lfWeight = 400;
  font.lfCharSet = 128;
  font.lfPitchAndFamily = 0x31;
  info.lfDefaultFont = info.lfAnsiVarFont = info.lfAnsiFixFont = font;
  if (GraphicEnhanced(pdev)) {
    // The engine halftones for the device; its text goes to the device's own faces.
    info.flGraphicsCaps &= ~GCAPS_ARBRUSHOPAQUE;
    constexpr std::u16string_view kFace = u"CG Times (WN)";
    // The copy writes no terminator; the zero-initialised LOGFONTW supplies it. The default font
    // keeps an empty face name.
    for (LOGFONTW* face : {&info.lfAnsiVarFont, &info.lfAnsiFixFont})
      std::copy(kFace.begin(), kFace.end(), face->lfFaceName);
    info.lfAnsiVarFont.lfPitchAndFamily = 0x21;
    info.lfAnsiFixFont.lfPitchAndFamily = 0x31;
  }
  info.iDitherFormat = BMF_24BPP;
  // A second call replaces the palette, so the old one is deleted first; hpalDefault is the same
  // handle, not a copy.
  if (pdev.Palette != nullptr) EngDeletePalette(pdev.Palette);
  pdev.Palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  info.hpalDefault = pdev.Palette;
}

}  // namespace qx71xpgd
