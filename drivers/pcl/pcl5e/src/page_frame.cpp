/*
 * Works out where a page lands on the sheet and turns the result into registration commands.
 * ComputeFitToPage handles a single page and ComputeNupPlacement two, four or eight pages per
 * sheet; both look up paper records by index, with landscape records a fixed distance behind the
 * portrait ones, and fill a PagePlacement with scale and offsets. Those offsets are device pixels,
 * which RegistrationCommand converts to decipoints. RecordSheetRegistration stores the commands
 * for front and back in the channel and then marks the start of the page.
 */
#include "kodo5e/page_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pclcommon/format.h"
#include "pclcommon/layout_spool.h"

namespace kodo5e {

namespace {

using pcl::PaperRecord;

// Toward zero, kept within int32.
int32_t Truncate(double value) {
  // NaN would pass through std::clamp, and its conversion to an integer is undefined.
  if (std::isnan(value)) return 0;
  return int32_t(
      std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// Takes the record by value, so the shared geometry table keeps its full-resolution numbers. Odd
// values round toward zero: 101 becomes 50.
PaperRecord Halved(PaperRecord r) {
  for (int32_t* v : {&r.widthMm, &r.heightMm, &r.printableWidth, &r.printableHeight, &r.physicalWidth,
                     &r.physicalHeight, &r.marginX, &r.marginY})
    *v /= 2;
  return r;
}

// Guards the scale computations, which divide by the printable width and height.
bool HasSize(const PaperRecord& r) { return r.printableWidth > 0 && r.printableHeight > 0; }

}  // namespace

int PaperListIndex(int code) {
  // Callers add the landscape distance to this result and index the record table with it, so a
  // failed lookup must not come back as a negative number.
  const int index = pcl::PaperCodeIndex(code);
  return index < 0 ? kPaperListMiss : index;
}

int DocumentPaperRecord(const pcl::PclDevmode& d) {
  // Both dimensions must be set for the document to count as custom. Its record is 22, while a
  // custom output paper uses 23 in ComputeFitToPage.
  const bool custom = d.pub.dmPaperLength != 0 && d.pub.dmPaperWidth != 0;
  const int record = custom ? 22 : PaperListIndex(d.pub.dmPaperSize);
  return record + (d.pub.dmOrientation == 2 ? pcl::kLandscapeRecords : 0);
}

bool ComputeFitToPage(const pcl::PclDevmode& d, const pcl::PaperGeometry& geometry, int32_t resolution,
                      PagePlacement& p) {
  const bool landscape = d.pub.dmOrientation == 2;
  const int outputRecord = (d.customWidth != 0 && d.customLength != 0 ? 23 : PaperListIndex(d.outputPaperCode)) +
                           (landscape ? pcl::kLandscapeRecords : 0);
  PaperRecord doc = geometry.records[DocumentPaperRecord(d)];
  PaperRecord out = geometry.records[outputRecord];
  int32_t a = landscape ? 115 : 142, b = 100;
  // The records and the two fixed offsets are halved together before anything is derived from
  // them; landscape's 115 becomes 57.
  if (resolution == 300) {
    doc = Halved(doc), out = Halved(out);
    a /= 2, b /= 2;
  }
  p = PagePlacement{};
  p.sheetOrientation = d.pub.dmOrientation;
  p.logicalPageWidth = out.printableWidth;
  p.logicalPageHeight = out.printableHeight;
  // Mode 0 only positions the page and leaves the default scale. Modes other than 0 and 1 keep the
  // default offsets as well and still succeed.
  if (d.fitMode == 0) {
    p.x0 = out.marginX - a;
    p.y0 = out.marginY - b;
  } else if (d.fitMode == 1) {
    if (!HasSize(doc)) return false;
    const float sx = float(out.printableWidth) / float(doc.printableWidth);
    const float sy = float(out.printableHeight) / float(doc.printableHeight);
    // The smaller ratio is the one at which both dimensions fit, and the slack in the other
    // direction is split evenly to centre the page. With sx = 0.5, sy = 0.75 and a document height
    // of 1000, Truncate gives -125, so y0 moves down by 125.
    if (sy > sx) {
      p.scale = sx;
      p.x0 = out.marginX - a;
      p.y0 = out.marginY - Truncate((sy - sx) * doc.printableHeight * -0.5) - b;
    } else {
      p.scale = sy;
      p.x0 = out.marginX - Truncate((sx - sy) * doc.printableWidth * -0.5) - a;
      p.y0 = out.marginY - b;
    }
  }
  return true;
}

// Returns a slot counted from zero. The tables for two and four are indexed by position and hold
// the slot, whereas the tables for eight are indexed by slot and hold the position, so they are
// searched. Four pages in order 2 put position 1 in slot 1; eight portrait pages in order 3 put
// position 2 in slot 4.
int NupSlot(int n, int position, int order, bool firstPageLandscape) {
  static constexpr int kTwo[2][2] = {{1, 2}, {2, 1}};
  static constexpr int kFour[4][4] = {{1, 2, 3, 4}, {2, 1, 4, 3}, {1, 3, 2, 4}, {2, 4, 1, 3}};
  static constexpr int kEightPortrait[4][8] = {
      {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}, {1, 3, 5, 7, 2, 4, 6, 8}, {7, 5, 3, 1, 8, 6, 4, 2}};
  static constexpr int kEightLandscape[4][8] = {
      {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 7}, {1, 5, 2, 6, 3, 7, 4, 8}, {5, 1, 6, 2, 7, 3, 8, 4}};
  const int orders = n == 2 ? 2 : 4;
  // An order outside the table selects the first row.
  const int row = order >= 1 && order <= orders ? order - 1 : 0;
  // A position outside 1 to n, such as 0, is treated as the last one. This keeps the table index
  // in range and lets the search for eight find its entry.
  if (position < 1 || position > n) position = n;
  switch (n) {
    case 2:
      return kTwo[row][position - 1] - 1;
    case 4:
      return kFour[row][position - 1] - 1;
    case 8: {
      const int* entries = firstPageLandscape ? kEightLandscape[row] : kEightPortrait[row];
      for (int k = 0; k < 8; ++k)
        if (entries[k] == position) return k;
      return 8;
    }
    default:
      return -1;
  }
}

// Returns false before touching `p` when the page count is unsupported or the document record has
// no size. All distances are worked out at the table's resolution and reduced for 300 only at the
// end.
bool ComputeNupPlacement(const pcl::PclDevmode& d, const pcl::PaperGeometry& geometry, int32_t resolution,
                         int paperCode, int slot, PagePlacement& p) {
  const int n = d.pagesPerSheet;
  if (n != 2 && n != 4 && n != 8) return false;
  const bool firstLandscape = d.firstPageOrientation == 2;
  const PaperRecord& P = geometry.records[PaperListIndex(paperCode) + (firstLandscape ? pcl::kLandscapeRecords : 0)];
  const PaperRecord& K = geometry.records[DocumentPaperRecord(d)];
  if (!HasSize(K)) return false;
  const double m = K.printableWidth, o = K.printableHeight;
  // Smallest centring gap for the two-up layouts: 100 pixels at 600.
  const int32_t v = resolution / 6;
  int f = slot;
  const bool t = f % 2 == 0;
  const int32_t c = d.bookletPrint == 0 || d.bookletPrint == 2 ? d.bookletPrint : 1;
  // Odd slots go to the second half of the sheet when bookletPrint is 0 or 2; other booklet values
  // reverse this and send even slots there.
  const bool secondHalf = (c == 1 && t) || (c == 2 && !t) || (c == 0 && !t);
  const double pw = P.printableWidth, ph = P.printableHeight, W = P.physicalWidth, H = P.physicalHeight;
  const double ox = P.marginX, oy = P.marginY;
  double s = 1;
  int32_t x0 = 0, y0 = 0, sheet = 1;

  if (n == 2 && firstLandscape) {
    sheet = 1;
    // The page lies turned against the paper record: its width m runs along the record's height,
    // and its height o must fit half the record's width.
    s = std::min(ph / m, (pw * 0.5 - ox) / o);
    // Centres the page in its half. With W = 6600 and a scaled height of 2900 the gap is 200, so
    // y0 is 100, or 3400 in the second half.
    y0 = std::max(Truncate((W * 0.5 - s * o) * 0.5), v) - 100 + (secondHalf ? P.physicalWidth / 2 : 0);
    x0 = std::max(Truncate((H - s * m) * 0.5), v) - 150;
  } else if (n == 2) {
    sheet = 2;
    s = std::min(pw / o, (P.printableHeight / 2 - oy) / m);
    x0 = std::max(Truncate((H * 0.5 - s * m) * 0.5), v) - 115 + (secondHalf ? P.physicalHeight / 2 : 0);
    y0 = std::max(Truncate((W - s * o) * 0.5), v) - 100;
  } else if (n == 4) {
    sheet = firstLandscape ? 2 : 1;
    // Here the page is not turned: each cell is half the paper in both directions, even slots form
    // the left column and slots 0 and 1 the upper row.
    s = std::min((pw - ox) * 0.5 / m, (ph - oy) * 0.5 / o);
    // Half of the cell's leftover space on each axis, with 0.5 added to round positive values to
    // the nearest pixel.
    const int32_t cx = Truncate((pw * 0.5 - s * m) * 0.5 + 0.5), cy = Truncate((ph * 0.5 - s * o) * 0.5 + 0.5);
    if (firstLandscape) {
      y0 = f < 2 ? Truncate(oy * 0.75 - 100 + cy) : Truncate(oy * 1.25 + P.printableHeight / 2 + cy - 100);
      x0 = t ? Truncate(ox * 0.75 + cx - 115) : Truncate(P.physicalWidth / 2 + ox * 0.25 + cx - 115);
    } else {
      x0 = t ? Truncate(ox * 0.75 - 150 + cx) : Truncate(ox * 1.25 + P.printableWidth / 2 + cx - 150);
      y0 = f < 2 ? cy + Truncate(oy * 0.75) - 100 : Truncate(P.physicalHeight / 2 + oy * 0.25 + cy - 100);
    }
  } else if (firstLandscape) {
    sheet = 1;
    s = std::min((ph - oy) * 0.5 / m, (pw - 3 * ox) * 0.25 / o);
    // Slots run in pairs along four bands, so slot 5 is in band 2 and, being odd, in the second
    // half of x. Slot 8, which NupSlot can return, is placed in band 0.
    const int r = f >= 8 ? 0 : f / 2;
    const int32_t g = Truncate((P.printableWidth / 4 - s * o) * 0.5 + 0.5);
    y0 = Truncate(r * (P.marginX / 4 + P.printableWidth / 4) + g + ox * 0.6 - 100);
    const int32_t e = Truncate((P.printableHeight / 2 - s * m) * 0.5 + 0.5);
    x0 = t ? Truncate(oy * 0.75 - 150 + e) : Truncate(P.physicalHeight / 2 + oy * 0.25 - 150 + e);
  } else {
    sheet = 2;
    s = std::min((ph - 3 * oy) * 0.25 / m, (pw - ox) * 0.5 / o);
    const int32_t e = Truncate((pw * 0.5 - s * o) * 0.5 + 0.5);
    // Slots 4 to 7 form the second column. Taking 4 off leaves the place within the column, which
    // multiplies the quarter-page step below, so slot 6 becomes place 2.
    if (f > 3) {
      y0 = Truncate(P.physicalWidth / 2 + ox * 0.25 - 100 + e);
      f -= 4;
    } else {
      y0 = Truncate(ox * 0.75 + e - 100);
    }
    const int32_t g = Truncate((ph * 0.25 - s * m) * 0.5 + 0.5);
    x0 = Truncate((oy * 0.25 + ph * 0.25) * f + g + oy * 0.6 - 115);
  }

  p = PagePlacement{};
  p.scale = float(s);
  p.sheetOrientation = sheet;
  p.logicalPageWidth = P.printableWidth;
  p.logicalPageHeight = P.printableHeight;
  p.nupFrame = RECTL{0, 0, K.printableWidth, K.printableHeight};
  // The scale is a ratio and needs no halving, unlike the offsets and the frame.
  if (resolution == 300) {
    x0 /= 2, y0 /= 2;
    p.nupFrame.right /= 2, p.nupFrame.bottom /= 2;
  }
  p.x0 = x0;
  p.y0 = y0;
  return true;
}

// Front sides and other duplex modes keep their offset. Mode 3 negates y and mode 2 negates x.
void MirrorBackSideOffset(const pcl::PclDevmode& d, bool backSide, int32_t& x, int32_t& y, int32_t sheetOrientation) {
  if (!backSide || (d.duplexMode != 2 && d.duplexMode != 3)) return;
  bool negateY = d.duplexMode == 3;
  const bool turned =
      (sheetOrientation == 2 && d.firstPageOrientation == 1) || (sheetOrientation == 1 && d.firstPageOrientation == 2);
  // A single page whose sheet orientation differs from the first page's orientation has its axes
  // exchanged, so the other coordinate is negated: mode 2 then flips y.
  if (d.bookletPrint == 0 && d.pagesPerSheet == 1 && turned) negateY = !negateY;
  if (negateY)
    y = -y;
  else
    x = -x;
}

// Converts pixels to decipoints, 720 per inch, so 100 pixels at 600 become 120. A resolution that
// is zero or negative is refused before it can be a divisor.
int RegistrationCommand(char* output, std::size_t capacity, int32_t x, int32_t y, int32_t resolution) {
  if (resolution <= 0) return -1;
  return pcl::FormatPcl(output, capacity, "\x1B&l%dU\x1B&l%dZ",
                        {Truncate(double(x) * 720 / resolution), Truncate(double(y) * 720 / resolution)});
}

BOOL RecordSheetRegistration(pcl::PclChannel& channel, const pcl::PclDevmode& d, int32_t pageCount, int32_t resolution,
                             int32_t x, int32_t y, bool backSide, int32_t sheetOrientation) {
  const int32_t n = d.pagesPerSheet;
  // The front command is stored at n + pageCount and the back command at pageCount. The front text
  // must be built first because mirroring overwrites x and y, which are this function's own
  // copies. A command that cannot be formatted is not stored.
  if (pageCount < n && !backSide) {
    char text[pcl::kSideCommandSize];
    if (RegistrationCommand(text, sizeof text, x, y, resolution) > 0) pcl::SetSideCommand(channel, n + pageCount, text);
    MirrorBackSideOffset(d, true, x, y, sheetOrientation);
    if (RegistrationCommand(text, sizeof text, x, y, resolution) > 0) pcl::SetSideCommand(channel, pageCount, text);
  }
  // The empty write only marks the page boundary; the operation is then switched to the body, so
  // that later output is filed as page content.
  channel.layoutOp = pcl::kLayoutPageStart;
  const BOOL started = pcl::LayoutSpoolWrite(&channel, pcl::kLayoutPageStart, "", 0);
  channel.layoutOp = pcl::kLayoutPageBody;
  return started;
}

}  // namespace kodo5e
