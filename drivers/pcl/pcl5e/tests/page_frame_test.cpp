// Page placement: worked examples from the paper records, every N-up slot against the placement
// formulas evaluated here, the back-side mirroring and the reverse-order registrations.
#include "kodo5e/page_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "pclcommon/layout_spool.h"
#include "job_fixture.h"

namespace {

using kodo5e_testing::Buffered;
using kodo5e_testing::Letter;

using kodo5e::PagePlacement;
using pcl::PclDevmode;

// Checks where a page lands on the sheet, from the shared paper records to the registration
// commands. For N-up, NupSlot turns a page's position into a slot, and ComputeNupPlacement turns
// the slot into an origin, scale and sheet orientation; ComputeFitToPage does the same work for a
// single page. MirrorBackSideOffset then adapts an offset to the back of the sheet, and
// RecordSheetRegistration stores offsets as commands in the layout spool. The expected N-up values
// come from a separate evaluation of the formulas in Expected.
const pcl::PaperGeometry& Geometry() { return pcl::PaperGeometryOf(pcl::PclDriver::kodo5e); }

// Fitting takes the smaller of the two ratios. Letter on A4 has 4676 / 4800 = 0.974 across, which
// makes the page 6137 dots high. Half of the 593 dots left over is 296, and with the 42 dots of
// the placed case that gives 338.
TEST(FitToPage, PlacesFitsOrLeavesThePageAtTheOrigin) {
  struct Case {
    const char* name;
    int document, output, fitMode, resolution;
    PagePlacement expected;
  } cases[] = {
      // Letter: printable 4800 x 6300, offsets 150; A4: 4676 x 6730, offsets 142.
      {"placed", 1, 9, 0, 600, {0, 42, 1.0f, 4676, 6730}},
      {"fitted across, centred down", 1, 9, 1, 600, {0, 338, 4676.0f / 4800, 4676, 6730}},
      {"fitted down, centred across", 9, 1, 1, 600, {219, 50, 6300.0f / 6730, 4800, 6300}},
      {"origin", 1, 9, 2, 600, {0, 0, 1.0f, 4676, 6730}},
      {"placed at 300 dpi", 1, 9, 0, 300, {0, 21, 1.0f, 2338, 3365}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PclDevmode d = Letter();
    d.pub.dmPaperSize = int16_t(c.document);
    d.customPaper = 1;
    d.outputPaperCode = int16_t(c.output);
    d.fitMode = c.fitMode;
    PagePlacement p;
    // At 300 dpi the origin and the logical page are half their 600 dpi values, 42 becoming 21 and
    // 4676 becoming 2338, while the scale does not change.
    ASSERT_TRUE(kodo5e::ComputeFitToPage(d, Geometry(), c.resolution, p));
    EXPECT_EQ(p.x0, c.expected.x0);
    EXPECT_EQ(p.y0, c.expected.y0);
    EXPECT_FLOAT_EQ(p.scale, c.expected.scale);
    EXPECT_EQ(p.logicalPageWidth, c.expected.logicalPageWidth);
    EXPECT_EQ(p.logicalPageHeight, c.expected.logicalPageHeight);
  }
  // A custom document paper whose record holds no size cannot be fitted.
  PclDevmode d = Letter();
  d.pub.dmPaperWidth = d.pub.dmPaperLength = 1000;
  d.customPaper = d.fitMode = 1;
  PagePlacement p;
  // The scale is a ratio to the document's printable size, so a size of zero has no answer and the
  // call has to fail.
  EXPECT_FALSE(kodo5e::ComputeFitToPage(d, Geometry(), 600, p));
}

// A slot is where the page's number stands in the order, counted from 0, and not the number found
// at that place. With eight portrait pages in order 3, page 2 stands fifth in 1 3 5 7 2 4 6 8, so
// its slot is 4.
TEST(NupSlot, FollowsTheOrderTables) {
  struct Case {
    int n, order;
    bool landscape;
    int slots[8];  // 0-based, by position 1..n
  } cases[] = {
      {2, 1, false, {0, 1}},
      {2, 2, false, {1, 0}},
      {2, 3, true, {0, 1}},  // no order 3 for two pages: order 1
      {4, 1, false, {0, 1, 2, 3}},
      {4, 2, false, {1, 0, 3, 2}},
      {4, 3, true, {0, 2, 1, 3}},
      {4, 4, false, {1, 3, 0, 2}},
      {8, 1, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {8, 2, false, {3, 2, 1, 0, 7, 6, 5, 4}},  // the place of n in 4 3 2 1 8 7 6 5
      {8, 3, false, {0, 4, 1, 5, 2, 6, 3, 7}},  // in 1 3 5 7 2 4 6 8
      {8, 4, false, {3, 7, 2, 6, 1, 5, 0, 4}},  // in 7 5 3 1 8 6 4 2
      {8, 2, true, {1, 0, 3, 2, 5, 4, 7, 6}},   // in 2 1 4 3 6 5 8 7
      {8, 3, true, {0, 2, 4, 6, 1, 3, 5, 7}},   // in 1 5 2 6 3 7 4 8
      {8, 4, true, {1, 3, 5, 7, 0, 2, 4, 6}},   // in 5 1 6 2 7 3 8 4
  };
  for (const auto& c : cases)
    for (int position = 1; position <= c.n; ++position)
      EXPECT_EQ(kodo5e::NupSlot(c.n, position, c.order, c.landscape), c.slots[position - 1])
          << c.n << "-up order " << c.order << " landscape " << c.landscape << " position " << position;
  // Page counts without an order table give -1, which a caller must not use as a slot.
  EXPECT_EQ(kodo5e::NupSlot(6, 1, 1, false), -1);
}

// The placement formulas, evaluated from the announced paper P and the document paper K.
PagePlacement Expected(const pcl::PaperRecord& P, const pcl::PaperRecord& K, int n, bool firstLandscape, int f,
                       int booklet, int resolution) {
  // The document's printable size, which the scale is measured against. All record values are dots
  // at 600 dpi, and so is the calculation up to the halving at the end.
  const double m = K.printableWidth, o = K.printableHeight;
  // The smallest margin for two pages on a sheet: 100 at 600 dpi and 50 at 300. It is the one
  // input that depends on the resolution before the final halving.
  const int v = resolution / 6;
  const bool t = f % 2 == 0;
  // Booklet values 0 and 2 are kept and others count as 1, which is why the test below also tries
  // 5.
  const int c = booklet == 0 || booklet == 2 ? booklet : 1;
  // Tells whether a 2-up page goes on the second half of the sheet. Normally that is slot 1; for
  // booklet value 1 the halves change places and it is slot 0.
  const bool half = (c == 1 && t) || (c == 2 && !t) || (c == 0 && !t);
  const int pw = P.printableWidth, ph = P.printableHeight, W = P.physicalWidth, H = P.physicalHeight;
  const int ox = P.marginX, oy = P.marginY;
  // Cuts towards zero, as a conversion to int does. Where the cut is made matters: some terms are
  // cut before they are added and others after, and moving a cut can shift the result by a dot.
  auto tr = [](double x) { return int(std::trunc(x)); };
  double s;
  int x0, y0, sheet;
  if (n == 2 && firstLandscape) {
    // Two and eight pages are turned against the sheet, so landscape pages give a portrait sheet
    // (1) and portrait pages a landscape one (2). Four pages keep their own orientation.
    sheet = 1;
    // The page lies turned, so its width is measured against the sheet's height, and its height
    // against half the sheet's width less the margin.
    s = std::min(ph / m, (pw * 0.5 - ox) / o);
    y0 = std::max(tr((W * 0.5 - s * o) * 0.5), v) - 100 + (half ? W / 2 : 0);
    x0 = std::max(tr((H - s * m) * 0.5), v) - 150;
  } else if (n == 2) {
    sheet = 2;
    s = std::min(pw / o, (ph / 2 - oy) / m);
    x0 = std::max(tr((H * 0.5 - s * m) * 0.5), v) - 115 + (half ? H / 2 : 0);
    y0 = std::max(tr((W - s * o) * 0.5), v) - 100;
  } else if (n == 4) {
    sheet = firstLandscape ? 2 : 1;
    // Four pages are not turned: width goes with width and height with height, and each page gets
    // half of both after one margin is taken off.
    s = std::min((pw - ox) * 0.5 / m, (ph - oy) * 0.5 / o);
    const int cx = tr((pw * 0.5 - s * m) * 0.5 + 0.5), cy = tr((ph * 0.5 - s * o) * 0.5 + 0.5);
    if (firstLandscape) {
      y0 = f < 2 ? tr(oy * 0.75 - 100 + cy) : tr(oy * 1.25 + ph / 2 + cy - 100);
      x0 = t ? tr(ox * 0.75 + cx - 115) : tr(W / 2 + ox * 0.25 + cx - 115);
    } else {
      x0 = t ? tr(ox * 0.75 - 150 + cx) : tr(ox * 1.25 + pw / 2 + cx - 150);
      y0 = f < 2 ? cy + tr(oy * 0.75) - 100 : tr(H / 2 + oy * 0.25 + cy - 100);
    }
  } else if (firstLandscape) {
    sheet = 1;
    s = std::min((ph - oy) * 0.5 / m, (pw - 3 * ox) * 0.25 / o);
    // Landscape pages stand in four rows of two: slots 0 and 1 give row 0, and slots 6 and 7 row
    // 3. Even slots take the first half of the other axis.
    const int r = f == 8 ? 0 : f / 2;
    y0 = tr(r * (ox / 4 + pw / 4) + tr((pw / 4 - s * o) * 0.5 + 0.5) + ox * 0.6 - 100);
    const int e = tr((ph / 2 - s * m) * 0.5 + 0.5);
    x0 = t ? tr(oy * 0.75 - 150 + e) : tr(H / 2 + oy * 0.25 - 150 + e);
  } else {
    sheet = 2;
    s = std::min((ph - 3 * oy) * 0.25 / m, (pw - ox) * 0.5 / o);
    const int e = tr((pw * 0.5 - s * o) * 0.5 + 0.5);
    y0 = f > 3 ? tr(W / 2 + ox * 0.25 - 100 + e) : tr(ox * 0.75 + e - 100);
    // Portrait pages stand in two groups of four. Slots 4 to 7 start again at 0 here and differ
    // from the first group in y0 only.
    const int row = f > 3 ? f - 4 : f;
    x0 = tr((oy * 0.25 + ph * 0.25) * row + tr((ph * 0.25 - s * m) * 0.5 + 0.5) + oy * 0.6 - 115);
  }
  PagePlacement p;
  p.scale = float(s);
  p.sheetOrientation = sheet;
  p.logicalPageWidth = pw;
  p.logicalPageHeight = ph;
  p.nupFrame = RECTL{0, 0, K.printableWidth, K.printableHeight};
  p.x0 = x0, p.y0 = y0;
  // Only the origin and the frame are halved at 300 dpi. The logical page stays in 600 dpi dots,
  // unlike the one from fit-to-page.
  if (resolution == 300) p.x0 /= 2, p.y0 /= 2, p.nupFrame.right /= 2, p.nupFrame.bottom /= 2;
  return p;
}

TEST(NupPlacement, TwoUpLetterWorkedExample) {
  // s = min(4800 / 6300, (3150 - 150) / 4800) = 0.625; x0 = max((3300 - 3000) / 2, 100) - 115 = 35,
  // the second page 3300 further; y0 = (5100 - 3937.5) / 2 - 100 = 481.
  PclDevmode d = Letter();
  d.pagesPerSheet = 2;
  d.firstPageOrientation = 1;
  PagePlacement first, second;
  ASSERT_TRUE(kodo5e::ComputeNupPlacement(d, Geometry(), 600, 1, 0, first));
  ASSERT_TRUE(kodo5e::ComputeNupPlacement(d, Geometry(), 600, 1, 1, second));
  EXPECT_EQ(first.x0, 35);
  EXPECT_EQ(second.x0, 3335);
  EXPECT_EQ(first.y0, 481);
  EXPECT_FLOAT_EQ(first.scale, 0.625f);
  // Portrait pages in pairs need a landscape sheet, hence 2.
  EXPECT_EQ(first.sheetOrientation, 2);
  // The frame is the document's printable area before scaling: the full 4800 x 6300 and not 0.625
  // of it.
  EXPECT_EQ(first.nupFrame.right, 4800);
  EXPECT_EQ(first.nupFrame.bottom, 6300);
}

// Runs 2688 combinations: 14 positions over the three page counts, times 192 settings. The first
// mismatch ends the test, and the trace names the combination it came from.
TEST(NupPlacement, EverySlotOrderAndOrientationFollowsTheFormulas) {
  for (int n : {2, 4, 8})
    for (int firstOrientation : {1, 2})
      for (int order = 1; order <= 4; ++order)
        for (int booklet : {0, 1, 2, 5})
          for (int resolution : {300, 600})
            for (int documentPaper : {1, 9, 8})
              for (int position = 1; position <= n; ++position) {
                PclDevmode d = Letter();
                d.pagesPerSheet = n;
                d.pageOrder = order;
                d.bookletPrint = booklet;
                d.firstPageOrientation = firstOrientation;
                d.pub.dmOrientation = int16_t(firstOrientation);
                d.pub.dmPaperSize = int16_t(documentPaper);
                const bool landscape = firstOrientation == 2;
                // The position goes through NupSlot first, so both sides get the same slot. A
                // wrong order table is therefore not seen here but in the NupSlot test.
                const int slot = kodo5e::NupSlot(n, position, order, landscape);
                PagePlacement p;
                ASSERT_TRUE(kodo5e::ComputeNupPlacement(d, Geometry(), resolution, 9, slot, p));
                const int offset = landscape ? pcl::kLandscapeRecords : 0;
                // Record 5 belongs to paper code 9, which is passed to the call above. Landscape
                // records lie a fixed distance after the portrait ones, and both papers must be
                // taken from the same group.
                const PagePlacement e = Expected(Geometry().records[5 + offset],
                                                 Geometry().records[pcl::PaperCodeIndex(documentPaper) + offset], n,
                                                 landscape, slot, booklet, resolution);
                SCOPED_TRACE(testing::Message() << n << "-up, first page " << firstOrientation << ", order " << order
                                                << ", booklet " << booklet << ", " << resolution << " dpi, paper "
                                                << documentPaper << ", position " << position);
                ASSERT_EQ(p.x0, e.x0);
                ASSERT_EQ(p.y0, e.y0);
                ASSERT_FLOAT_EQ(p.scale, e.scale);
                ASSERT_EQ(p.sheetOrientation, e.sheetOrientation);
                ASSERT_EQ(p.nupFrame.right, e.nupFrame.right);
                ASSERT_EQ(p.nupFrame.bottom, e.nupFrame.bottom);
                ASSERT_EQ(p.logicalPageWidth, e.logicalPageWidth);
              }
  PclDevmode d = Letter();
  d.pagesPerSheet = 6;
  PagePlacement p;
  EXPECT_FALSE(kodo5e::ComputeNupPlacement(d, Geometry(), 600, 1, 0, p));
}

// Long-edge duplex (2) negates X and short-edge duplex (3) negates Y; other modes and front sides
// change nothing. If the sheet is turned against the page, the two axes change places, but only
// with one page per sheet and no booklet.
TEST(MirrorBackSideOffset, NegatesOneOffsetOnBackSides) {
  struct Case {
    const char* name;
    int duplex, pages, booklet, firstOrientation, sheetOrientation;
    bool back;
    int x, y;
  } cases[] = {
      {"front side", 2, 1, 0, 1, 1, false, 10, 20},
      {"one-sided", 1, 1, 0, 1, 1, true, 10, 20},
      {"duplex 100", 100, 1, 0, 1, 1, true, 10, 20},
      {"long edge: X", 2, 1, 0, 1, 1, true, -10, 20},
      {"short edge: Y", 3, 1, 0, 1, 1, true, 10, -20},
      {"long edge, one page turned: Y", 2, 1, 0, 1, 2, true, 10, -20},
      {"short edge, one page turned: X", 3, 1, 0, 2, 1, true, -10, 20},
      {"turned 2-up pages keep the rule", 2, 2, 0, 1, 2, true, -10, 20},
      {"a booklet keeps the rule", 3, 1, 1, 1, 2, true, 10, -20},
  };
  for (const auto& c : cases) {
    PclDevmode d = Letter();
    d.duplexMode = int16_t(c.duplex);
    d.pagesPerSheet = c.pages;
    d.bookletPrint = c.booklet;
    d.firstPageOrientation = c.firstOrientation;
    // The offsets are changed in place, so they are set afresh for each case.
    int32_t x = 10, y = 20;
    kodo5e::MirrorBackSideOffset(d, c.back, x, y, c.sheetOrientation);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

TEST(RecordSheetRegistration, StoresTheFirstSheetsOffsetsAndTheirMirrors) {
  PclDevmode d = Letter();
  d.duplexMode = 2;
  d.pagesPerSheet = 2;
  d.reverseOrder = 1;
  d.firstPageOrientation = 1;
  pcl::PclChannel channel{};
  // The channel carries its own copy of these three settings, so they are given the same values
  // here as in the job settings above.
  channel.reverseOrder = TRUE;
  channel.duplexMode = 2;
  channel.pagesPerSheet = 2;
  // The registration commands are kept in the layout spool, so it has to be started before
  // anything is recorded.
  ASSERT_TRUE(pcl::StartLayoutSpool(channel, pcl::LayoutDriver::Pcl5e));
  // Page 1 (front) at 600 dpi: 35 and 481 dots are 42 and 577 decipoints.
  ASSERT_TRUE(kodo5e::RecordSheetRegistration(channel, d, 0, 600, 35, 481, false, 2));
  // Recording leaves the channel at the page body, so what is sent next belongs to the page and
  // not to the stored side commands.
  EXPECT_EQ(channel.layoutOp, pcl::kLayoutPageBody);
  // A back-side page stores nothing.
  ASSERT_TRUE(kodo5e::RecordSheetRegistration(channel, d, 1, 600, 99, 99, true, 2));
  const auto& sides = channel.layoutSpool->sideCommands;
  // The left offset goes out with U and the top offset with Z. The mirrored pair in side 0 differs
  // only in the sign of the left offset, as long-edge duplex requires. Neither holds the 99s of
  // the back-side page.
  EXPECT_STREQ(sides[2].data(), "\x1B&l42U\x1B&l577Z");
  EXPECT_STREQ(sides[0].data(), "\x1B&l-42U\x1B&l577Z");
  EXPECT_STREQ(sides[1].data(), "");
  EXPECT_STREQ(sides[3].data(), "");
  EXPECT_EQ(channel.layoutSpool->offsetsRecorded, 1);
  pcl::DiscardLayoutSpool(channel);
}

}  // namespace
