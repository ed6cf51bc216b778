/*
 * Turns the resolved settings into a sheet layout, moves points of a logical page to their cell on
 * the page bitmap, and draws frames round the cells. DeriveSheet fixes pages per sheet, order,
 * zoom and fit scale, which the placement functions read later from the page record; DeriveBinding
 * uses the page's orientation and so needs the geometry in place. Placement centres the paper
 * within a cell and then adds whole cells, with CellOfPage choosing the cell from the page
 * counter. Paper sizes are in tenths of a millimetre, zoom is in thousandths and results are in
 * pixels, all in truncating integer arithmetic.
 */
#include "placement.h"

#include <algorithm>
#include <cstdlib>

#include "driverrecord/settings.h"

namespace qx71xpgd {

namespace {

// Printable size of a paper side (tenths of a millimetre) in pixels at w = dpi / 100.
LONG Printable(LONG w, LONG size) { return w * size * 100 / 254 - 36 * w; }

// Black is a cleared bit, with the leftmost pixel in the highest bit: x = 10 clears 0x20 in byte 1
// of the row. Points outside the bitmap are ignored, so callers need not clip.
void SetBlack(BYTE* bitmap, LONG stride, LONG width, LONG height, LONG x, LONG y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  bitmap[static_cast<std::size_t>(y) * stride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
}

}  // namespace

// Rounds the magnitude and restores the sign afterwards, so opposite shifts stay equal in size: 50
// at 600 dpi gives 30127 / 254 = 118, and -50 gives -118.
LONG ShiftPixels(LONG tenthsOfMillimetre, LONG dpi) {
  const LONG magnitude = (std::abs(tenthsOfMillimetre) * dpi + 127) / 254;
  return tenthsOfMillimetre < 0 ? -magnitude : magnitude;
}

// Two landscape pages are stacked and two portrait ones stand side by side. Counts other than 2, 4
// and 8 get a single cell.
void GridOf(LONG pagesPerSheet, bool landscape, LONG& rows, LONG& columns) {
  switch (pagesPerSheet) {
    case 2:
      rows = landscape ? 2 : 1, columns = landscape ? 1 : 2;
      break;
    case 4:
      rows = 2, columns = 2;
      break;
    case 8:
      rows = landscape ? 4 : 2, columns = landscape ? 2 : 4;
      break;
    default:
      rows = 1, columns = 1;
  }
}

void DeriveSheet(Pdev& pdev) {
  PageRecord& page = pdev.Page;
  const auto& record = pdev.Resolved.Record;
  const INT layout = record.LayoutSettings.NupLayout;
  // Layouts 1, 3 and 5 give 2, 4 and 8 pages; any other value gives one page a sheet.
  page.PagesPerSheet = layout == 1 ? 2 : layout == 3 ? 4 : layout == 5 ? 8 : 1;
  if (layout != 0) pdev.CarriedSheet = 1;
  const INT order = record.LayoutSettings.PageOrder;
  // The stored order 0 to 3 becomes the code 1 to 4 that CellOfPage switches on; anything else
  // falls back to 1. A booklet then replaces it with 7, reversed cells, or 1.
  page.Order = order >= 0 && order <= 3 ? order + 1 : 1;
  page.Booklet = record.LayoutSettings.Booklet != 0;
  if (page.Booklet) {
    const INT binding = record.LayoutSettings.BindingPosition;
    page.Order = binding == 0 || binding == 2 ? 7 : 1;
  }
  const INT zoom = record.PaperSettings.Zoom;
  // A zoom outside 250 to 4000 is replaced by actual size, not clamped to the nearer limit.
  page.ZoomPerMille = zoom >= 250 && zoom <= 4000 ? zoom : 1000;
  // Several pages a sheet are scaled to fit in any case. With an output paper the FitToPaper
  // setting decides; without one, only a page at actual size counts, so a zoom of 500 gives
  // FitScale 0.
  if (page.PagesPerSheet > 1)
    page.FitScale = 1;
  else if (record.PaperSettings.UseOutputPaper != 0)
    page.FitScale = record.PaperSettings.FitToPaper != 0;
  else
    page.FitScale = page.ZoomPerMille == 1000;
  pdev.Duplex = record.LayoutSettings.Duplex != 0;
  page.Border = record.LayoutSettings.SeparatorLine != 0;
  // 600 dpi gives 3 pixels. Below 200 dpi this is 0, which DrawPageBorders raises to 1.
  page.BorderWidth = page.Resolution / 200;
}

void DeriveBinding(Pdev& pdev) {
  PageRecord& page = pdev.Page;
  const auto& record = pdev.Resolved.Record;

  // Binding edge and shifts: the margins in tenths of a millimetre, by the edge.
  const LONG edge = DeriveBindingEdge(pdev);
  pdev.BindingEdge = edge;
  // Cleared first, so simplex sheets and booklets end up with no shift and nothing stays from an
  // earlier call.
  std::fill(std::begin(pdev.Shift), std::end(pdev.Shift), 0);
  if (pdev.Duplex && !page.Booklet) {
    LONG front = record.LayoutSettings.FrontMargin, back = record.LayoutSettings.BackMargin;
    if (record.LayoutSettings.MarginInches == 1) {
      front = driverrecord::InchToMillimetre(front, 0, 300);
      back = driverrecord::InchToMillimetre(back, 0, 300);
    }
    enum { kFrontH, kBackH, kFrontV, kBackV };
    // The edge selects the axis and the sign, and the back side moves opposite to the front. With
    // edge 1 and both margins 50 at 600 dpi, the front shifts by 118 pixels horizontally and the
    // back by -118.
    switch (edge) {
      case 0:
        pdev.Shift[kFrontV] = front, pdev.Shift[kBackV] = -back;
        break;
      case 1:
        pdev.Shift[kFrontH] = front, pdev.Shift[kBackH] = -back;
        break;
      case 2:
        pdev.Shift[kFrontH] = -front, pdev.Shift[kBackH] = back;
        break;
      default:
        pdev.Shift[kFrontV] = -front, pdev.Shift[kBackV] = back;
        break;
    }
    for (LONG& shift : pdev.Shift) shift = ShiftPixels(shift, page.Resolution);
  }
  // Back flip: a turned page is bound on its long side by edges 1 and 2, an upright one by 0 and 3.
  pdev.BackFlip = page.BmpRotate != 0 ? (edge == 1 || edge == 2) : (edge == 0 || edge == 3);
  const INT cover = record.PaperSettings.CoverOrientation;
  // A cover orientation of 1 or 2 that differs from the page's own turns the back flip off. The
  // saved copy is taken after this, so it includes the cover's effect.
  if ((cover == 1 || cover == 2) && cover != (page.Landscape ? 2 : 1)) pdev.BackFlip = 0;
  pdev.SavedBackFlip = pdev.BackFlip;
}

void DeriveLayout(Pdev& pdev) {
  DeriveSheet(pdev);
  DeriveBinding(pdev);
}

LONG CellOfPage(const PageRecord& page, LONG pageCounter) {
  const LONG n = std::max<LONG>(page.PagesPerSheet, 1);
  // Zero-based position on the sheet. The second modulo keeps it in range for a counter of 0: with
  // 4 pages, -1 becomes 3.
  const LONG t0 = ((pageCounter - 1) % n + n) % n;
  const LONG r = std::max<LONG>(page.Rows, 1), c = std::max<LONG>(page.Columns, 1);
  switch (page.Order) {
    case 2:
      // Runs down the columns: on a 2 by 2 sheet the second page gets 0 + 2 * 1 = cell 2, below
      // the first. Order 3 fills rows from the right, order 4 fills columns from the right.
      return t0 / r + c * (t0 % r);
    case 3:
      return c * (t0 / c + 1) - (t0 % c) - 1;
    case 4:
      return c * (t0 % r + 1) - t0 / r - 1;
    case 7:
      return n - t0 - 1;
    default:
      return t0;
  }
}

namespace {

struct Offsets {
  LONG x = 0, y = 0;
};

// The paper and zoom placement goes by: the page's own early in the job and with one page a
// sheet, the first page's afterwards.
struct Placed {
  LONG width, length, zoom;
};

Placed PlacedPaper(const PageRecord& page) {
  const bool early = page.JobPagesAtStart < 2 || page.PagesPerSheet == 1;
  return early ? Placed{page.DocWidth, page.DocLength, page.ZoomPerMille}
               : Placed{page.FirstDocWidth, page.FirstDocLength, page.FirstZoom};
}

bool Turned(const PageRecord& page) {
  return page.PagesPerSheet > 1 && (page.PageLandscape != 0) != (page.FirstPageLandscape != 0);
}

}  // namespace

LONG TurnedPortraitOffset(const PageRecord& page) {
  const LONG w = page.Resolution / 100;
  const LONG rows = std::max<LONG>(page.Rows, 1);
  const Placed p = PlacedPaper(page);
  // The height left over by all rows is shared among them and halved. At 600 dpi, a width of 2100
  // gives 4744 pixels; two rows at zoom 1000 with no top margin in a height of 10000 leave 512, so
  // the offset is 128.
  return (page.BitmapHeight - rows * (2 * page.TopMargin + page.ZoomPerMille * Printable(w, p.width) / 1000)) / rows /
         2;
}

namespace {

Offsets CellOrigin(const PageRecord& page) {
  const LONG w = page.Resolution / 100;
  const Placed p = PlacedPaper(page);
  const LONG rows = std::max<LONG>(page.Rows, 1), columns = std::max<LONG>(page.Columns, 1);
  const LONG b = Printable(w, p.length), d = Printable(w, p.width);
  const LONG cw = page.BitmapWidth / columns, ch = page.BitmapHeight / rows;
  const LONG zoom = page.ZoomPerMille;
  Offsets o;
  if (Turned(page) && !page.PageLandscape) {
    // The paper's length lies across the cell here, so the horizontal centring uses b, not d.
    o.x = (page.BitmapWidth - columns * (zoom * b / 1000 + 2 * page.LeftMargin)) / columns / 2;
    o.y = page.RememberedOffset;
  } else if (Turned(page)) {
    // The page's own paper in its orientation, with a margin of its own round it.
    const LONG n = w * zoom * 18 / 1000;
    // The margin n is 18 * w scaled by the zoom, 54 pixels at 600 dpi and zoom 500. It is taken
    // off on both sides, and added back once if no spare width remains.
    o.x = (cw - 2 * page.LeftMargin - 2 * n - zoom * Printable(w, page.DocWidth) / 1000) / 2;
    if (o.x <= 0) o.x += n;
    o.y = (page.BitmapHeight - rows * (2 * page.TopMargin + zoom * Printable(w, page.DocLength) / 1000 + 2 * n)) /
          rows / 2;
  } else {
    // A bitmap smaller than the page with its margins (the fax build's, which is only the fax
    // line's printable area) starts the page at its corner: a negative offset would cut the
    // page's top or left off instead of centring it.
    o.x = std::max<LONG>((page.BitmapWidth - columns * (p.zoom * d / 1000 + 2 * page.LeftMargin)) / columns / 2, 0);
    o.y = std::max<LONG>((page.BitmapHeight - rows * (p.zoom * b / 1000 + 2 * page.TopMargin)) / rows / 2, 0);
  }
  // So far the offset is relative to a cell; now whole cells are added. Cell 3 of a two-column
  // grid is one cell right and one down.
  const LONG t = CellOfPage(page, page.PageCounter);
  o.x += cw * (t % columns);
  o.y += ch * (t / columns);
  return o;
}

}  // namespace

// Moves the point in place without scaling it. With FitScale off it is only held to the bitmap's
// far edges.
void PlaceNupPage(const PageRecord& page, POINTL& point) {
  if (page.FitScale) {
    const Offsets o = CellOrigin(page);
    point.x += o.x;
    point.y += o.y;
  }
  // A turned landscape page may run below its cell's bottom, a turned portrait one beyond its
  // right: only the other side is held to the bitmap.
  const bool turned = page.FitScale && Turned(page);
  if (!turned || !page.PageLandscape) point.y = std::min(point.y, page.BitmapHeight);
  if (!turned || page.PageLandscape) point.x = std::min(point.x, page.BitmapWidth);
}

void PlaceNupRect(const PageRecord& page, RECTL& rect) {
  // The corners are placed independently, so a rectangle lying wholly beyond the right or bottom
  // limit collapses to zero width or height where that side is limited.
  POINTL a{rect.left, rect.top}, b{rect.right, rect.bottom};
  PlaceNupPage(page, a);
  PlaceNupPage(page, b);
  rect = {a.x, a.y, b.x, b.y};
}

void DrawPageBorders(const PageRecord& page, BYTE* bitmap, LONG stride) {
  if (!page.Border || bitmap == nullptr) return;
  const LONG n = std::max<LONG>(page.PagesPerSheet, 1);
  const LONG rows = std::max<LONG>(page.Rows, 1), columns = std::max<LONG>(page.Columns, 1);
  const LONG cw = page.BitmapWidth / columns, ch = page.BitmapHeight / rows;
  const LONG dpi = page.Resolution, w = dpi / 100, margin = 18 * w;
  // Once a page has been counted, the first page's paper and zoom size the frames, which keeps
  // them equal across the sheet.
  const bool counted = page.PageCounter > 0;
  const LONG width = counted ? page.FirstDocWidth : page.DocWidth;
  const LONG length = counted ? page.FirstDocLength : page.DocLength;
  const LONG zoom = counted ? page.FirstZoom : page.ZoomPerMille;
  LONG frameW = width * dpi / 254 - 2 * margin, frameL = length * dpi / 254 - 2 * margin;
  if (page.FitScale) {
    frameW = frameW * zoom / 1000;
    frameL = frameL * zoom / 1000;
  } else {
    frameW = std::min(frameW, page.PrintableWidth);
    frameL = std::min(frameL, page.PrintableHeight);
  }
  const LONG dx = page.FitScale ? (page.BitmapWidth - columns * (frameW + 2 * page.LeftMargin)) / columns / 2 : 0;
  const LONG dy = page.FitScale ? (page.BitmapHeight - rows * (frameL + 2 * page.TopMargin)) / rows / 2 : 0;
  // A counter of 0 gives n - 1, which frames every cell unless it is a booklet. A booklet frames
  // just the current page's cell; other sheets redraw the earlier frames as well.
  const LONG last = ((page.PageCounter - 1) % n + n) % n;
  const LONG first = page.Booklet ? last : 0;
  const LONG edge = std::max<LONG>(page.BorderWidth, 1);
  for (LONG c = first; c <= last; ++c) {
    const LONG t = CellOfPage(page, c + 1);
    const LONG x0 = (t % columns) * cw + dx, y0 = (t / columns) * ch + dy;
    auto fill = [&](LONG left, LONG top, LONG right, LONG bottom) {
      for (LONG y = top; y < bottom; ++y)
        for (LONG x = left; x < right; ++x) SetBlack(bitmap, stride, page.BitmapWidth, page.BitmapHeight, x, y);
    };
    // The four bars lie inside the frame and exclude their right and bottom limits. They overlap
    // at the corners, which is harmless because setting black twice changes nothing.
    fill(x0, y0, x0 + frameW, y0 + edge);
    fill(x0, y0 + frameL - edge, x0 + frameW, y0 + frameL);
    fill(x0, y0, x0 + edge, y0 + frameL);
    fill(x0 + frameW - edge, y0, x0 + frameW, y0 + frameL);
  }
}

}  // namespace qx71xpgd
