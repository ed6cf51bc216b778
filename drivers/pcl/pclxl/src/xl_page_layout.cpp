// Where logical pages go on a sheet: N-up slots and boxes, fit to another paper, and the media
// values of a sheet.
#include <algorithm>
#include <cmath>

#include "kodoxl/xl_drawing_operators.h"
#include "kodoxl/xl_page.h"

namespace kodoxl {
namespace {

// The slot tables are read as [order - 1][page - 1] and hold 1-based slots. In the 4-up table,
// order 2 puts the first page in slot 2, and order 3 puts the second page in slot 3.
constexpr int kSlots2[4][2] = {{1, 2}, {2, 1}, {1, 2}, {2, 1}};
constexpr int kSlots4[4][4] = {{1, 2, 3, 4}, {2, 1, 4, 3}, {1, 3, 2, 4}, {2, 4, 1, 3}};
// The last four rows are for landscape pages, where the grid has another shape; XlNupSlot adds 4
// to the order to reach them.
constexpr int kSlots6[8][6] = {{1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}, {1, 4, 2, 5, 3, 6}, {3, 6, 2, 5, 1, 4},
                               {1, 2, 3, 4, 5, 6}, {2, 1, 4, 3, 6, 5}, {1, 3, 5, 2, 4, 6}, {2, 4, 6, 1, 3, 5}};
constexpr int kSlots16[4][16] = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                 {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 16, 15, 14, 13},
                                 {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16},
                                 {4, 8, 12, 16, 3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13}};
// The place (0-based) of each slot of an 8-up sheet, by order (+ 4 for a landscape first page).
constexpr int kPlaces8[8][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}, {1, 3, 5, 7, 2, 4, 6, 8},
                                {7, 5, 3, 1, 8, 6, 4, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 7},
                                {1, 5, 2, 6, 3, 7, 4, 8}, {5, 1, 6, 2, 7, 3, 8, 4}};

// A record's values in 600-dpi dots, as floats for the formulas.
struct Record {
  // Values are kept both as floats and as integers because the formulas mix float halves with
  // integer halves, and the two can differ by half a dot.
  float W, H, PW, PH, MX, MY;
  int32_t iW, iH, iPW, iPH, iMX, iMY;
};
Record RecordAt(const pcl::PaperGeometry& geometry, int index, bool halve = false) {
  const pcl::PaperRecord& r = geometry.records[index];
  // Halving is done on integers before the conversion, so 4961 becomes 2480 in both forms. The
  // index is not checked here; callers map unknown papers to a valid record first.
  const int d = halve ? 2 : 1;
  const Record out{float(r.printableWidth / d),
                   float(r.printableHeight / d),
                   float(r.physicalWidth / d),
                   float(r.physicalHeight / d),
                   float(r.marginX / d),
                   float(r.marginY / d),
                   r.printableWidth / d,
                   r.printableHeight / d,
                   r.physicalWidth / d,
                   r.physicalHeight / d,
                   r.marginX / d,
                   r.marginY / d};
  return out;
}

// Cuts toward zero; formulas that want rounding add 0.5 themselves.
int32_t Trunc(float value) { return int32_t(value); }

}  // namespace

std::optional<int> XlNupSlot(int n, int32_t pageCount, int orientation, int order) {
  if (n <= 0) return std::nullopt;
  // pageCount is the number of pages before this one. With n = 4, a count of 5 gives 6 % 4 = 2,
  // the second page of its sheet; a count of 3 gives 0, which becomes 4. The 64-bit sum keeps the
  // largest count from overflowing.
  int p = int((int64_t(pageCount) + 1) % n);
  if (p == 0) p = n;
  const bool orderKnown = order >= 1 && order <= 4;
  switch (n) {
    case 2:
      return orderKnown ? std::optional(kSlots2[order - 1][p - 1]) : std::nullopt;
    case 4:
      return orderKnown ? std::optional(kSlots4[order - 1][p - 1]) : std::nullopt;
    case 16:
      return orderKnown ? std::optional(kSlots16[order - 1][p - 1]) : std::nullopt;
    case 6: {
      // Here the row follows the current page's orientation: order 2 on a landscape page reads row
      // 6.
      const int row = order + (orientation == 2 ? 4 : 0);
      if (row < 1 || row > 8) return std::nullopt;
      return kSlots6[row - 1][p - 1];
    }
    // The order is not applied yet: SetupXlPage does that for 8-up through kPlaces8.
    case 8:
      return p;
    default:
      return std::nullopt;
  }
}

// Computes one slot's box and scale in 600-dpi dots. The sheet's record follows the job's first
// page, the document's record the current page. Without a placement StartXlPage fails.
std::optional<XlPagePlacement> SetupXlPage(const pcl::PclDevmode& devmode, const pcl::PaperGeometry& geometry,
                                           int16_t paperCode, int32_t resolution, int n, int slot) {
  if (n != 2 && n != 4 && n != 8) return std::nullopt;
  const bool firstLandscape = devmode.firstPageOrientation == 2;
  const int sheetPaper = pcl::PaperCodeIndex(paperCode);
  const Record S = RecordAt(geometry, sheetPaper < 0 ? 0 : sheetPaper + (firstLandscape ? pcl::kLandscapeRecords : 0));
  const int documentPaper = pcl::PaperCodeIndex(devmode.pub.dmPaperSize);
  const int documentRecord = documentPaper < 0
                                 ? 22 + (firstLandscape ? pcl::kLandscapeRecords : 0)
                                 : documentPaper + (devmode.pub.dmOrientation == 2 ? pcl::kLandscapeRecords : 0);
  const Record D = RecordAt(geometry, documentRecord);
  // Both sizes are divisors in the scale formulas below.
  if (D.iW <= 0 || D.iH <= 0) return std::nullopt;

  int f = slot - 1;
  if (n == 8) {
    const int row = devmode.pageOrder + (firstLandscape ? 4 : 0);
    // Finds the position at which the order's row holds this slot. Order 2 after a portrait first
    // page has the row 4, 3, 2, 1 and so on, so slot 1 gives f = 3. The 8 stands for not found.
    f = 8;
    if (row >= 1 && row <= 8) {
      const int* places = kPlaces8[row - 1];
      const int* found = std::find(places, places + 8, slot);
      if (found != places + 8) f = int(found - places);
    }
  }
  const int32_t m = resolution / 6;
  XlPagePlacement placement;
  float s = 0;
  RECTL box{};
  if (n == 2) {
    // Booklet values other than 0 and 2 count as 1. With 1 the halves trade places, so the first
    // page of the pair goes to the second half.
    const int32_t b = devmode.bookletPrint == 0 || devmode.bookletPrint == 2 ? devmode.bookletPrint : 1;
    const bool secondHalf = (b == 1 && f == 0) || (b == 2 && f == 1) || (b == 0 && f == 1);
    if (firstLandscape) {
      // Two landscape pages are stacked on a portrait sheet, so the record's height serves as the
      // sheet's width and the reverse.
      s = std::min(S.H / D.W, (S.W * 0.5f - S.MX) / D.H);
      // Centres the page in its half, at least m dots from the edge. With PW 6600 and a scaled
      // height of 3000, y is 150: the first half runs from 150 to 3150, the second from 3450 to
      // 6450.
      const int32_t y = std::max(Trunc((S.PW * 0.5f - s * D.H) * 0.5f), m);
      box.top = secondHalf ? y + Trunc(S.PW * 0.5f) : y;
      box.bottom = secondHalf ? S.iPW - y : S.iPW / 2 - y;
      const int32_t x = std::max(Trunc((S.PH - s * D.W) * 0.5f), m);
      box.left = x;
      box.right = S.iPH - x;
      placement.sheetOrientation = 0;
    } else {
      // Two portrait pages stand side by side on a landscape sheet; the axes trade places as in
      // the branch above.
      s = std::min(S.W / D.H, (float(S.iH / 2) - S.MY) / D.W);
      const int32_t x = std::max(Trunc((S.PH * 0.5f - s * D.W) * 0.5f), m);
      box.left = secondHalf ? x + Trunc(S.PH * 0.5f) : x;
      box.right = secondHalf ? S.iPH - x : S.iPH / 2 - x;
      const int32_t y = std::max(Trunc((S.PW - s * D.H) * 0.5f), m);
      box.top = y;
      box.bottom = S.iPW - y;
      placement.sheetOrientation = 1;
    }
  } else if (n == 4) {
    // The pages keep the sheet's orientation in a grid of two by two. The smaller ratio wins, so
    // the page fits both ways.
    s = std::min(((S.W - S.MX) * 0.5f) / D.W, ((S.H - S.MY) * 0.5f) / D.H);
    const float w = D.W * s, h = D.H * s;
    const int32_t bx = Trunc((S.W * 0.5f - w) * 0.5f + 0.5f);
    const int32_t by = Trunc((S.H * 0.5f - h) * 0.5f + 0.5f);
    // Odd places are the right column, and places 0 and 1 the upper row.
    const bool odd = f % 2 == 1;
    if (firstLandscape) {
      box.left = odd ? Trunc(float(S.iPW / 2) + S.MX * 0.25f + float(bx)) : Trunc(S.MX * 0.75f + float(bx));
      box.top = f < 2 ? Trunc(S.MY * 0.75f + float(by)) : Trunc(S.MY * 1.25f + float(S.iH / 2) + float(by));
      placement.sheetOrientation = 1;
    } else {
      box.left = odd ? Trunc(S.MX * 1.25f + float(S.iW / 2) + float(bx)) : Trunc(S.MX * 0.75f + float(bx));
      box.top = f < 2 ? Trunc(S.MY * 0.75f + float(by)) : Trunc(S.MY * 0.25f + S.PH * 0.5f + float(by));
      placement.sheetOrientation = 0;
    }
    box.right = Trunc(float(box.left) + w);
    box.bottom = Trunc(float(box.top) + h);
  } else {
    if (firstLandscape) {
      // Four rows of two landscape pages on a portrait sheet. Place 5 gives k = 2 and an odd
      // remainder: third row, right column.
      s = std::min(((S.H - S.MY) * 0.5f) / D.W, ((S.W - 3 * S.MX) * 0.25f) / D.H);
      const float w = D.W * s, h = D.H * s;
      const int32_t q = S.iW / 4;
      const int32_t k = f < 8 ? f / 2 : 0;
      box.top = Trunc(float((S.iMX / 4 + q) * k) + S.MX * 0.6f + float(Trunc((float(q) - h) * 0.5f + 0.5f)));
      const int32_t bx = Trunc((float(S.iH / 2) - w) * 0.5f + 0.5f);
      box.left = f % 2 == 1 ? Trunc(float(S.iPH / 2) + S.MY * 0.25f + float(bx)) : Trunc(S.MY * 0.75f + float(bx));
      box.right = Trunc(float(box.left) + w);
      box.bottom = Trunc(float(box.top) + h);
      placement.sheetOrientation = 0;
    } else {
      // Two rows of four portrait pages on a landscape sheet. Place 6 is in the lower row and
      // becomes column 2 there, counted from 0.
      s = std::min(((S.H - 3 * S.MY) * 0.25f) / D.W, ((S.W - S.MX) * 0.5f) / D.H);
      const float w = D.W * s, h = D.H * s;
      const int32_t by = Trunc((S.W * 0.5f - h) * 0.5f + 0.5f);
      int place = f;
      if (place < 4) {
        box.top = Trunc(S.MX * 0.75f + float(by));
      } else {
        place -= 4;
        box.top = Trunc(S.PW * 0.5f + S.MX * 0.25f + float(by));
      }
      box.left =
          Trunc(float((S.iH / 4 + S.iMY / 4) * place) + float(Trunc((S.H * 0.25f - w) * 0.5f + 0.5f)) + S.MY * 0.6f);
      box.right = Trunc(float(box.left) + w);
      box.bottom = Trunc(float(box.top) + h);
      placement.sheetOrientation = 1;
    }
  }
  // The records are in 600-dpi dots, so the box is halved for 300 dpi. The scale is a ratio and
  // stays.
  if (resolution == 300) box = {box.left / 2, box.top / 2, box.right / 2, box.bottom / 2};
  placement.pageBox = placement.originBox = placement.borderBox = box;
  placement.scale = s;
  return placement;
}

XlFitToPage ComputeXlFitToPage(const pcl::PclDevmode& devmode, const pcl::PaperGeometry& geometry, int32_t resolution) {
  const int landscape = devmode.pub.dmOrientation == 2 ? pcl::kLandscapeRecords : 0;
  int document = pcl::PaperCodeIndex(devmode.pub.dmPaperSize);
  // A document with its own size uses record 22, as an unknown paper does; a custom output size
  // uses record 23, whatever the paper code says.
  if (document < 0 || (devmode.pub.dmPaperWidth != 0 && devmode.pub.dmPaperLength != 0)) document = 22;
  int output = pcl::PaperCodeIndex(devmode.outputPaperCode);
  if (output < 0) output = 22;
  if (devmode.customWidth != 0 && devmode.customLength != 0) output = 23;
  // Unlike SetupXlPage, this halves the records up front, so the results are already in device
  // dots.
  const bool halve = resolution == 300;
  const Record D = RecordAt(geometry, document + landscape, halve);
  const Record T = RecordAt(geometry, output + landscape, halve);
  XlFitToPage fit;
  fit.outputPrintableWidth = T.iW;
  fit.outputPrintableHeight = T.iH;
  fit.pageBox = fit.originBox = RECTL{0, 0, T.iW, T.iH};
  // No scaling: the page keeps the document paper's own margins on the other sheet.
  if (devmode.fitMode == 0) {
    fit.originX = int16_t(D.iMX);
    fit.originY = int16_t(D.iMY);
  } else if (devmode.fitMode == 1 && D.iW > 0 && D.iH > 0) {
    const float sx = T.W / D.W, sy = T.H / D.H;
    // The smaller ratio fits both ways, and the spare room on the other axis is split evenly. A
    // 6400 by 8000 page on 4800 by 4000 has sx 0.75 and sy 0.5: it becomes 3200 wide, and originX
    // is 800 plus the margin.
    if (sy <= sx) {
      fit.scale = sy;
      fit.originX = int16_t(Trunc((sx - sy) * D.W * 0.5f + T.MX));
      fit.originY = int16_t(T.iMY);
    } else {
      fit.scale = sx;
      fit.originX = int16_t(T.iMX);
      fit.originY = int16_t(Trunc((sy - sx) * D.H * 0.5f + T.MY));
    }
  } else if (devmode.fitMode == 1) {
    // A document paper of no size cannot be scaled: it stays at the other paper's margins.
    fit.originX = int16_t(T.iMX);
    fit.originY = int16_t(T.iMY);
  }
  return fit;
}

BYTE XlMediaSizeCode(int16_t paperCode, int32_t japaneseMapping) {
  // The mapping changes the result for codes 6, 11 and 70 alone.
  const bool mapped = japaneseMapping != 0;
  switch (paperCode) {
    case 1:
      return 0;
    case 4:
      return 4;
    case 5:
      return 1;
    case 6:
      return mapped ? 20 : 19;
    case 7:
      return 3;
    case 8:
      return 5;
    case 9:
      return 2;
    case 11:
      return mapped ? 16 : 15;
    case 12:
      return 10;
    case 13:
      return 11;
    case 14:
      return 25;
    case 20:
      return 6;
    case 27:
      return 9;
    case 37:
      return 7;
    case 43:
      return 14;
    case 60:
      return 19;
    case 69:
      return 15;
    case 70:
      return mapped ? 17 : 20;
    case 71:
      return 24;
    case 74:
      return 23;
    case 259:
      return 21;
    case 260:
      return 22;
    // An unlisted paper is sent with the same value as code 1, Letter.
    default:
      return 0;
  }
}

// Index 0, an unknown or negative index and a tray that is not installed all give 1, so the job
// does not ask for a tray the printer lacks.
BYTE XlMediaSource(int32_t sourceIndex, const pcl::PclDevmode& devmode) {
  switch (sourceIndex) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 4;
    case 3:
      return 5;
    case 4:
      return devmode.tray3Installed == 1 ? 6 : 1;
    case 5:
      return devmode.tray4Installed == 1 ? 7 : 1;
    case 6:
      return devmode.largeTrayInstalled == 1 ? 9 : 1;
    default:
      return 1;
  }
}

// Limits a sheet in millimetres, with the larger minimum on the longer side: 80 by 100 becomes 90
// by 140, while 300 by 500 becomes 297 by 432. Equal sides take the second branch, and a length of
// 0 leaves both values alone.
void ClampCustomMediaSize(int32_t& width, int32_t& length) {
  if (length == 0) return;
  if (width < length) {
    width = std::clamp(width, 90, 297);
    length = std::max(length, 140);
  } else {
    width = std::clamp(width, 140, 297);
    length = std::max(length, 90);
  }
  length = std::min(length, 432);
}

namespace {

XlPageMedia SheetMedia(const pcl::PclDevmode& devmode, int16_t paperCode, int32_t customWidthMm, int32_t customLengthMm,
                       BYTE orientation, int32_t sourceIndex) {
  XlPageMedia media;
  media.orientation = orientation;
  media.mediaSize = XlMediaSizeCode(paperCode, devmode.japaneseMapping);
  if (customWidthMm != 0 && customLengthMm != 0) {
    int32_t width = customWidthMm, length = customLengthMm;
    // The swap must precede the clamp, which picks its limits by the longer side.
    if (devmode.customPaper != 0 && devmode.customWidth != 0 && devmode.customLength != 0 &&
        devmode.pub.dmOrientation == 2)
      std::swap(width, length);
    ClampCustomMediaSize(width, length);
    media.customWidth = uint16_t(std::clamp(width, 0, 0xFFFF));
    media.customLength = uint16_t(std::clamp(length, 0, 0xFFFF));
  }
  media.mediaSource = XlMediaSource(sourceIndex, devmode);
  return media;
}

}  // namespace

BOOL WriteXlBeginPage(XlStream* stream, pcl::PclDevmode& devmode, int16_t paperCode, int32_t customWidthMm,
                      int32_t customLengthMm, int32_t pageCount, BYTE orientation) {
  // Tray numbers start at 257 in the devmode: 260 gives index 3. Lower values turn negative and
  // fall to the default of XlMediaSource.
  devmode.sourceIndex = devmode.pub.dmDefaultSource - 257;
  const bool coverSheet = pageCount == 0 && devmode.coverPage == 1;
  XlPageMedia media = SheetMedia(devmode, paperCode, customWidthMm, customLengthMm, orientation,
                                 coverSheet ? devmode.coverSourceIndex : devmode.sourceIndex);
  // A single-sided cover in a duplex job: count 0 is sent as simplex, and count 1 switches to
  // duplex. Later sheets leave the sides as SheetMedia returned them.
  if (devmode.coverPage == 1 && devmode.duplexMode != 1 && devmode.coverSimplex == 1 && pageCount < 2) {
    media.sides = pageCount == 0 ? XlPageMedia::Sides::simplex : XlPageMedia::Sides::duplex;
    media.duplexMode = devmode.bindingEdge == 1 || devmode.bindingEdge == 2 ? 1 : 0;
  }
  XlBeginPageMedia(stream, media);
  return TRUE;
}

BOOL WriteXlCoverBackPage(XlStream* stream, pcl::PclDevmode& devmode, int16_t paperCode, int32_t customWidthMm,
                          int32_t customLengthMm, BYTE orientation) {
  // The back belongs to the same sheet as the cover, so it names the cover's tray again rather
  // than the one stored here.
  devmode.sourceIndex = devmode.pub.dmDefaultSource - 257;
  XlBeginPageMedia(
      stream, SheetMedia(devmode, paperCode, customWidthMm, customLengthMm, orientation, devmode.coverSourceIndex));
  return TRUE;
}

}  // namespace kodoxl
