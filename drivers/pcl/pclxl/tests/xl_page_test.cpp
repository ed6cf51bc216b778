// The page framing's pieces: the remembered state in the DEVMODE, N-up slots and boxes (against
// the placement formulas computed here), fit to another paper, media values, and the BeginPage of
// a sheet read back by the independent reader.
#include "kodoxl/xl_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "pclcommon/capabilities.h"
#include "xl_test_stream.h"

using namespace kodoxl;

namespace {

// Gives a fresh DEVMODE on the heap at every call, so a test can change paper, orientation and the
// driver's own fields without touching another test. Paper 9 is A4 and orientation 1 is portrait.
std::unique_ptr<pcl::PclDevmode> A4Devmode() {
  auto devmode = std::make_unique<pcl::PclDevmode>();
  pcl::DefaultPclDevmode(*devmode, false);
  devmode->pub.dmPaperSize = 9;
  devmode->pub.dmOrientation = 1;
  return devmode;
}

// The state is read back as raw bytes at fixed offsets, which pins its layout inside the DEVMODE.
// Moving a field of XlPageState, or anything in front of it in PclDevmode, fails here even if the
// code still compiles.
TEST(XlPageStateTest, LivesInTheDevmodesRunTimeBytes) {
  auto devmode = A4Devmode();
  XlPageState& state = XlPageStateOf(*devmode);
  ResetXlPageState(state);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode.get());
  // Copied out with memcpy because an arbitrary byte offset promises neither the alignment nor the
  // type that a direct int32_t read would need.
  auto i32 = [&](std::size_t at) {
    int32_t v;
    std::memcpy(&v, bytes + at, 4);
    return v;
  };
  auto i16 = [&](std::size_t at) {
    int16_t v;
    std::memcpy(&v, bytes + at, 2);
    return v;
  };
  // A reset state is not a zeroed one: several fields start at 0xFF, 255, -1 or -500. A state that
  // was merely cleared would fail the checks that follow.
  EXPECT_EQ(bytes[1100], 0);
  EXPECT_EQ(bytes[1208], 0xFF);
  EXPECT_EQ(bytes[1209], 0xFF);
  EXPECT_EQ(bytes[1210], 0xFF);
  EXPECT_EQ(i32(1212), -500);
  EXPECT_EQ(i16(1224), 255);
  EXPECT_EQ(i16(1226), -1);
  EXPECT_EQ(bytes[1228], 255);

  // Seven letters and nine spaces make the 16 characters passed below. The comparison covers 17
  // bytes, so the terminating zero must be stored with the name.
  const BYTE name[] = "Courier         ";
  EXPECT_TRUE(XlFontChanged(state, name, 16, 50, 277));
  EXPECT_EQ(std::memcmp(bytes + 1100, name, 17), 0);
  EXPECT_EQ(i32(1200), 277);
  // XlFontChanged compares and records in one call, so the same arguments give FALSE the second
  // time. The three calls after it alter one argument each: the size by half a unit, then the last
  // number, then the name's length.
  EXPECT_FALSE(XlFontChanged(state, name, 16, 50, 277));
  EXPECT_TRUE(XlFontChanged(state, name, 16, 50.5f, 277));
  EXPECT_TRUE(XlFontChanged(state, name, 16, 50.5f, 629));
  EXPECT_TRUE(XlFontChanged(state, name, 15, 50.5f, 629));
  // A name longer than the record holds is never taken as the font in force.
  const std::string longName(120, 'x');
  // The name record starts at 1100 and the next value checked lies at 1200, so 120 characters
  // would run over it. Since such a name is not remembered, the identical second call must report
  // a change again.
  const auto* longBytes = reinterpret_cast<const BYTE*>(longName.data());
  EXPECT_TRUE(XlFontChanged(state, longBytes, longName.size(), 10, 1));
  EXPECT_TRUE(XlFontChanged(state, longBytes, longName.size(), 10, 1));
  // A null name of length 0 counts as a change and leaves an empty name behind, the same first
  // byte as after a reset.
  EXPECT_TRUE(XlFontChanged(state, nullptr, 0, 0, 0));
  EXPECT_EQ(bytes[1100], 0);
}

// The steps run in order on one state, so an expected result depends on the steps before it.
// Inserting or moving a row can change the right answer for the rows that follow.
TEST(XlPageStateTest, ClipChangesByKind) {
  auto devmode = A4Devmode();
  XlPageState& state = XlPageStateOf(*devmode);
  ResetXlPageState(state);
  // The two rectangles differ in the bottom edge alone, so a comparison that left out that edge
  // would take b for a.
  const RECTL a{1, 2, 3, 4}, b{1, 2, 3, 5};
  // A clip that cannot be identified is reported as changed even when repeated: a rectangle kind
  // without a rectangle, or a path with id 0. With an id the path can be matched, so 7 followed by
  // 7 gives FALSE and 8 gives TRUE.
  const struct {
    BYTE kind;
    const RECTL* rectangle;
    int32_t id;
    BOOL changed;
  } steps[] = {
      {kXlClipRectangle, &a, 0, TRUE},      {kXlClipRectangle, &a, 0, FALSE},     {kXlClipRectangle, &b, 0, TRUE},
      {kXlClipRectangle, nullptr, 0, TRUE}, {kXlClipRectangle, nullptr, 0, TRUE}, {kXlClipToPage, nullptr, 0, TRUE},
      {kXlClipToPage, nullptr, 0, FALSE},   {kXlClipRectangle, &b, 0, TRUE},      {kXlClipPath, nullptr, 7, TRUE},
      {kXlClipPath, nullptr, 7, FALSE},     {kXlClipPath, nullptr, 8, TRUE},      {kXlClipPath, nullptr, 0, TRUE},
      {kXlClipPath, nullptr, 0, TRUE},      {kXlClipUnknown, nullptr, 0, TRUE},   {kXlClipToPage, nullptr, 0, TRUE},
  };
  int i = 0;
  for (const auto& step : steps)
    EXPECT_EQ(XlClipChanged(state, step.kind, step.rectangle, step.id), step.changed) << i++;
  EXPECT_EQ(state.clipKind, kXlClipToPage);
  // Called for what it records, not for its result: the bottom edge of b, 5, has to end up in the
  // state.
  XlClipChanged(state, kXlClipRectangle, &b, 0);
  EXPECT_EQ(state.clipBottom, 5);
}

// pageCount counts from 0 and slots from 1, so {2, 1, 1, 1, 2} puts the second page in slot 2. In
// {4, 4, 1, 2, 2} the count has reached n, and the slot still lies within 1 to 4. For six pages
// the orientation matters too: order 2 starts in slot 3 upright and in slot 2 in landscape.
TEST(XlNupTest, SlotsFromTheTables) {
  const struct {
    int n, pageCount, orientation, order;
    // Empty where no slot exists: counts 0, 1 and 3, and orders such as 0 for two pages or 5 for
    // four. Eight pages with order 9 do get a slot, 7.
    std::optional<int> slot;
  } cases[] = {
      {2, 0, 1, 1, 1},  {2, 1, 1, 1, 2},  {2, 2, 1, 2, 2},    {2, 0, 1, 4, 2},  {4, 1, 1, 3, 3},  {4, 3, 1, 4, 3},
      {4, 4, 1, 2, 2},  {16, 4, 1, 2, 8}, {16, 15, 1, 4, 13}, {16, 1, 1, 3, 5}, {6, 0, 1, 2, 3},  {6, 0, 2, 2, 2},
      {6, 5, 2, 4, 5},  {6, 3, 1, 3, 5},  {8, 6, 1, 9, 7},    {8, 7, 2, 1, 8},  {2, 0, 1, 0, {}}, {4, 0, 1, 5, {}},
      {6, 0, 2, 5, {}}, {3, 0, 1, 1, {}}, {1, 0, 1, 1, {}},   {0, 0, 1, 1, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(XlNupSlot(c.n, c.pageCount, c.orientation, c.order), c.slot)
        << c.n << "/" << c.pageCount << "/" << c.order;
}

// The placement formulas, written out case by case from the sheet record S and document record D.
struct Box {
  // Edges in dots of the requested resolution once ExpectedBox has returned; while it works they
  // are in the units of the paper records, 600 to the inch.
  int32_t left, top, right, bottom;
  float scale;
  // 0 for an upright sheet, 1 for a landscape one. This is the sheet's own orientation, which can
  // differ from that of the pages placed on it.
  int sheetOrientation;
};
Box ExpectedBox(const pcl::PaperRecord& Sr, const pcl::PaperRecord& Dr, int n, bool firstLandscape, int f, int booklet,
                int resolution) {
  // The test compares the scale for exact equality, with no tolerance. The arithmetic therefore
  // has to stay in float and keep its order of operations, as a double or a regrouped product
  // could differ in the last bit.
  const float SW = float(Sr.printableWidth), SH = float(Sr.printableHeight), SPW = float(Sr.physicalWidth),
              SPH = float(Sr.physicalHeight), SMX = float(Sr.marginX), SMY = float(Sr.marginY);
  const float DW = float(Dr.printableWidth), DH = float(Dr.printableHeight);
  // The least distance from the edge, in record units before the final halving: 100 at 600 dpi. At
  // 300 dpi it is 50 here, which the last step turns into 25.
  const int m = resolution / 6;
  // Drops the fraction toward zero. Where rounding to the nearest is wanted, the formulas add 0.5f
  // themselves before calling it.
  auto t = [](float v) { return int32_t(std::trunc(v)); };
  Box r{};
  float w = 0, h = 0;
  if (n == 2) {
    // Booklet 1 exchanges the halves, so place 0 goes to the second and place 1 to the first.
    // Booklet 2 gives the same halves as no booklet.
    const bool second = (booklet == 1 && f == 0) || (booklet == 2 && f == 1) || (booklet == 0 && f == 1);
    // Two pages turn the sheet against its record: left and right run along the record's physical
    // height, top and bottom along its physical width. That is why the sheet's height is divided
    // by the document's width in the scale.
    if (firstLandscape) {
      r.scale = std::min(SH / DW, (SW * 0.5f - SMX) / DH);
      const int y = std::max(t((SPW * 0.5f - r.scale * DH) * 0.5f), m);
      r.top = second ? y + t(SPW * 0.5f) : y;
      // The far edge mirrors the near one about the half's centre and is not computed from the
      // scaled size. When the minimum m wins, the box shrinks on both sides.
      r.bottom = second ? Sr.physicalWidth - y : Sr.physicalWidth / 2 - y;
      const int x = std::max(t((SPH - r.scale * DW) * 0.5f), m);
      r.left = x;
      r.right = Sr.physicalHeight - x;
      r.sheetOrientation = 0;
    } else {
      // The height is halved as an integer before it becomes a float, unlike the 0.5f products in
      // the other branch. An odd height of 6601 gives 3300 here, not 3300.5.
      r.scale = std::min(SW / DH, (float(Sr.printableHeight / 2) - SMY) / DW);
      const int x = std::max(t((SPH * 0.5f - r.scale * DW) * 0.5f), m);
      r.left = second ? x + t(SPH * 0.5f) : x;
      r.right = second ? Sr.physicalHeight - x : Sr.physicalHeight / 2 - x;
      const int y = std::max(t((SPW - r.scale * DH) * 0.5f), m);
      r.top = y;
      r.bottom = Sr.physicalWidth - y;
      r.sheetOrientation = 1;
    }
  } else if (n == 4) {
    r.scale = std::min(((SW - SMX) * 0.5f) / DW, ((SH - SMY) * 0.5f) / DH);
    w = DW * r.scale;
    h = DH * r.scale;
    // Half of the space left in a quarter of the sheet, rounded to the nearest dot: 10.6 becomes
    // 11.1 and is cut to 11.
    const int bx = t((SW * 0.5f - w) * 0.5f + 0.5f), by = t((SH * 0.5f - h) * 0.5f + 0.5f);
    if (firstLandscape) {
      // f % 2 picks the column and f < 2 the row. This branch builds the right column from half
      // the physical width plus a quarter margin, the other from half the printable width plus
      // 1.25 margins. The two agree when the physical width is the printable width plus two
      // margins, apart from the rounding of odd sizes.
      r.left = f % 2 ? t(float(Sr.physicalWidth / 2) + SMX * 0.25f + float(bx)) : t(SMX * 0.75f + float(bx));
      r.top = f < 2 ? t(SMY * 0.75f + float(by)) : t(SMY * 1.25f + float(Sr.printableHeight / 2) + float(by));
      r.sheetOrientation = 1;
    } else {
      r.left = f % 2 ? t(SMX * 1.25f + float(Sr.printableWidth / 2) + float(bx)) : t(SMX * 0.75f + float(bx));
      r.top = f < 2 ? t(SMY * 0.75f + float(by)) : t(SMY * 0.25f + SPH * 0.5f + float(by));
      r.sheetOrientation = 0;
    }
  } else if (firstLandscape) {
    r.scale = std::min(((SH - SMY) * 0.5f) / DW, ((SW - 3 * SMX) * 0.25f) / DH);
    w = DW * r.scale;
    h = DH * r.scale;
    // Four rows of two: place 5 is the right column (5 % 2 = 1) of the third row (5 / 2 = 2). q is
    // the quarter in whole dots.
    const int q = Sr.printableWidth / 4, k = f < 8 ? f / 2 : 0;
    // The centring gap is cut to whole dots by itself before it is added, and the sum is cut once
    // more. Merging both into one truncation could move the edge by a dot.
    r.top = t(float((Sr.marginX / 4 + q) * k) + SMX * 0.6f + float(t((float(q) - h) * 0.5f + 0.5f)));
    const int bx = t((float(Sr.printableHeight / 2) - w) * 0.5f + 0.5f);
    r.left = f % 2 ? t(float(Sr.physicalHeight / 2) + SMY * 0.25f + float(bx)) : t(SMY * 0.75f + float(bx));
    r.sheetOrientation = 0;
  } else {
    // Two rows of four. Place 6 is in the lower row, where g = 6 - 4 = 2 gives the third column.
    r.scale = std::min(((SH - 3 * SMY) * 0.25f) / DW, ((SW - SMX) * 0.5f) / DH);
    w = DW * r.scale;
    h = DH * r.scale;
    const int by = t((SW * 0.5f - h) * 0.5f + 0.5f);
    r.top = f < 4 ? t(SMX * 0.75f + float(by)) : t(SPW * 0.5f + SMX * 0.25f + float(by));
    const int g = f < 4 ? f : f - 4;
    r.left =
        t(float((Sr.printableHeight / 4 + Sr.marginY / 4) * g) + float(t((SH * 0.25f - w) * 0.5f + 0.5f)) + SMY * 0.6f);
    r.sheetOrientation = 1;
  }
  // For four and eight pages the far edges start from the already truncated left and top and add
  // the unrounded size. The two-page branches have set theirs already.
  if (n != 2) {
    r.right = t(float(r.left) + w);
    r.bottom = t(float(r.top) + h);
  }
  // Halving comes last and in integers, so an odd edge such as 2481 becomes 1240. The scale is a
  // ratio and does not depend on the resolution.
  if (resolution == 300) r = {r.left / 2, r.top / 2, r.right / 2, r.bottom / 2, r.scale, r.sheetOrientation};
  return r;
}

TEST(XlNupTest, BoxesForEveryOrderBothOrientationsAndResolutions) {
  // One row for each page order, the first four for portrait and the next four for landscape. A
  // row lists the slot found at each place, so looking up a slot's position gives f. With order 3
  // in portrait slot 5 is at place 2, in landscape at place 1.
  constexpr int kPlaces8[8][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}, {1, 3, 5, 7, 2, 4, 6, 8},
                                  {7, 5, 3, 1, 8, 6, 4, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 1, 4, 3, 6, 5, 8, 7},
                                  {1, 5, 2, 6, 3, 7, 4, 8}, {5, 1, 6, 2, 7, 3, 8, 4}};
  pcl::PaperGeometry geometry = pcl::PaperGeometryOf(pcl::PclDriver::kodoxl);
  int checked = 0;
  for (int16_t sheet : {int16_t(9), int16_t(1), int16_t(8)})
    for (int16_t document : {int16_t(9), int16_t(11), int16_t(1)})
      for (int first : {1, 2})
        for (int n : {2, 4, 8})
          for (int order = 1; order <= 4; ++order)
            for (int booklet : {0, 1, 2})
              for (int resolution : {600, 300}) {
                // ExpectedBox reads the booklet setting for two pages alone, so the other counts
                // are run once, without it.
                if (booklet != 0 && n != 2) continue;
                auto devmode = A4Devmode();
                devmode->pub.dmPaperSize = document;
                devmode->pub.dmOrientation = int16_t(first);
                devmode->firstPageOrientation = first;
                devmode->pageOrder = order;
                devmode->bookletPrint = booklet;
                pcl::UpdateCustomPaperGeometry(pcl::PclDriver::kodoxl, *devmode, geometry);
                // Landscape records follow the portrait ones 24 entries later. Sheet and document
                // both use the orientation of the first page, not the one the sheet ends up with.
                const auto& S = geometry.records[pcl::PaperCodeIndex(sheet) + (first == 2 ? 24 : 0)];
                const auto& D = geometry.records[pcl::PaperCodeIndex(document) + (first == 2 ? 24 : 0)];
                for (int32_t pageCount = 0; pageCount < n; ++pageCount) {
                  const auto slot = XlNupSlot(n, pageCount, first, order);
                  ASSERT_TRUE(slot);
                  // Slots count from 1, places from 0. For two and four pages they differ by just
                  // that; eight pages need the table.
                  int f = *slot - 1;
                  if (n == 8)
                    f = int(std::find(kPlaces8[order - 1 + (first == 2 ? 4 : 0)],
                                      kPlaces8[order - 1 + (first == 2 ? 4 : 0)] + 8, *slot) -
                            kPlaces8[order - 1 + (first == 2 ? 4 : 0)]);
                  const Box expected = ExpectedBox(S, D, n, first == 2, f, booklet, resolution);
                  const auto placed = SetupXlPage(*devmode, geometry, sheet, resolution, n, *slot);
                  ASSERT_TRUE(placed);
                  const RECTL box = placed->pageBox;
                  EXPECT_EQ(box.left, expected.left);
                  EXPECT_EQ(box.top, expected.top);
                  EXPECT_EQ(box.right, expected.right);
                  EXPECT_EQ(box.bottom, expected.bottom);
                  EXPECT_EQ(placed->scale, expected.scale);
                  EXPECT_EQ(placed->sheetOrientation, expected.sheetOrientation);
                  EXPECT_EQ(std::memcmp(&placed->originBox, &box, sizeof box), 0);
                  EXPECT_EQ(std::memcmp(&placed->borderBox, &box, sizeof box), 0);
                  ++checked;
                }
              }
  // Guards against loops that skip their work unnoticed. A full run places 2592 boxes: 18
  // combinations of sheet, document and orientation, with 48 boxes for two pages, 32 for four and
  // 64 for eight.
  EXPECT_GT(checked, 500);
}

TEST(XlNupTest, TwoUpHalvesAndRefusedCounts) {
  pcl::PaperGeometry geometry = pcl::PaperGeometryOf(pcl::PclDriver::kodoxl);
  auto devmode = A4Devmode();
  devmode->firstPageOrientation = 1;
  // The two-page sheet is turned, so its left and right halves meet at half the record's physical
  // height.
  const int32_t half = geometry.records[pcl::PaperCodeIndex(9)].physicalHeight / 2;
  // A portrait first page: a landscape sheet, slot 1 in the left half; a booklet puts it right.
  auto placed = SetupXlPage(*devmode, geometry, 9, 600, 2, 1);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->sheetOrientation, 1);
  EXPECT_LT(placed->pageBox.right, half);
  devmode->bookletPrint = 1;
  placed = SetupXlPage(*devmode, geometry, 9, 600, 2, 1);
  EXPECT_GE(placed->pageBox.left, half);
  devmode->bookletPrint = 7;  // acts as 1
  EXPECT_GE(SetupXlPage(*devmode, geometry, 9, 600, 2, 1)->pageBox.left, half);
  // 6 and 16 are refused here although XlNupSlot does give them slots: a slot number does not
  // imply a box.
  for (int n : {1, 3, 6, 16}) EXPECT_FALSE(SetupXlPage(*devmode, geometry, 9, 600, n, 1)) << n;
  // A custom document paper of no size cannot be placed.
  devmode->pub.dmPaperSize = 256;
  EXPECT_FALSE(SetupXlPage(*devmode, geometry, 9, 600, 2, 1));
}

TEST(XlFitToPageTest, OriginAndScaleByFitMode) {
  for (int resolution : {600, 300})
    for (int orientation : {1, 2})
      for (bool customOutput : {false, true})
        for (int32_t fitMode : {0, 1, 2}) {
          auto devmode = A4Devmode();
          devmode->pub.dmOrientation = int16_t(orientation);
          devmode->customPaper = 1;
          devmode->outputPaperCode = 1;  // Letter
          // With a custom output size the target is record 23, even though outputPaperCode still
          // names Letter.
          if (customOutput) {
            devmode->customWidth = 2000;
            devmode->customLength = 3000;
          }
          devmode->fitMode = fitMode;
          pcl::PaperGeometry geometry = pcl::PaperGeometryOf(pcl::PclDriver::kodoxl);
          // Has to follow the DEVMODE settings above and precede the reading of D and T, since it
          // brings the custom record up to date in the geometry.
          pcl::UpdateCustomPaperGeometry(pcl::PclDriver::kodoxl, *devmode, geometry);
          const int landscape = orientation == 2 ? 24 : 0;
          // Records are in 600ths of an inch. The expected values halve them as integers first and
          // form ratios afterwards, so the order affects the last digits.
          const int d = resolution == 300 ? 2 : 1;
          const pcl::PaperRecord& D = geometry.records[pcl::PaperCodeIndex(9) + landscape];
          const pcl::PaperRecord& T = geometry.records[(customOutput ? 23 : pcl::PaperCodeIndex(1)) + landscape];
          const XlFitToPage fit = ComputeXlFitToPage(*devmode, geometry, resolution);
          EXPECT_EQ(fit.outputPrintableWidth, T.printableWidth / d);
          EXPECT_EQ(fit.outputPrintableHeight, T.printableHeight / d);
          EXPECT_EQ(fit.pageBox.right, T.printableWidth / d);
          EXPECT_EQ(fit.originBox.bottom, T.printableHeight / d);
          EXPECT_EQ(fit.borderBox.right, 0);
          // Mode 0 keeps the document's size and its own margins as the origin. Mode 1 scales to
          // the output paper and centres. Mode 2 keeps the size but starts at 0,0.
          if (fitMode == 0) {
            EXPECT_EQ(fit.originX, D.marginX / d);
            EXPECT_EQ(fit.originY, D.marginY / d);
            EXPECT_EQ(fit.scale, 1.0f);
          } else if (fitMode == 1) {
            const float dw = float(D.printableWidth / d), dh = float(D.printableHeight / d);
            const float sx = float(T.printableWidth / d) / dw, sy = float(T.printableHeight / d) / dh;
            EXPECT_EQ(fit.scale, std::min(sx, sy));
            // The smaller ratio is the scale, and the space left over on the other axis is shared
            // equally. With sx 1.02 and sy 0.94 the page fills the height, and 0.08 of its width
            // is split left and right. On equal ratios the leftover is 0 and both branches agree.
            if (sy <= sx) {
              EXPECT_EQ(fit.originX, int16_t((sx - sy) * dw * 0.5f + float(T.marginX / d)));
              EXPECT_EQ(fit.originY, T.marginY / d);
            } else {
              EXPECT_EQ(fit.originX, T.marginX / d);
              EXPECT_EQ(fit.originY, int16_t((sy - sx) * dh * 0.5f + float(T.marginY / d)));
            }
          } else {
            EXPECT_EQ(fit.originX, 0);
            EXPECT_EQ(fit.originY, 0);
            EXPECT_EQ(fit.scale, 1.0f);
          }
        }
}

TEST(XlMediaTest, SizeCodesSourcesAndClampedCustomSizes) {
  const struct {
    int16_t code;
    // plain is the result with a second argument of 0, mapped with 1. They differ for the codes 6,
    // 11 and 70. The codes 2 and 256 give 0, the same value as Letter.
    BYTE plain, mapped;
  } sizes[] = {{1, 0, 0},    {4, 4, 4},    {5, 1, 1},     {6, 19, 20},   {7, 3, 3},    {8, 5, 5},
               {9, 2, 2},    {11, 15, 16}, {12, 10, 10},  {13, 11, 11},  {14, 25, 25}, {20, 6, 6},
               {27, 9, 9},   {37, 7, 7},   {43, 14, 14},  {60, 19, 19},  {69, 15, 15}, {70, 20, 17},
               {71, 24, 24}, {74, 23, 23}, {259, 21, 21}, {260, 22, 22}, {2, 0, 0},    {256, 0, 0}};
  for (const auto& c : sizes) {
    EXPECT_EQ(XlMediaSizeCode(c.code, 0), c.plain) << c.code;
    EXPECT_EQ(XlMediaSizeCode(c.code, 1), c.mapped) << c.code;
  }

  auto devmode = A4Devmode();
  // Indexed by source. Indices 4, 5 and 6 give 1 until their trays are installed, then 6, 7 and 9;
  // the other indices give the same value either way.
  const BYTE absent[] = {1, 2, 4, 5, 1, 1, 1, 1, 1};
  const BYTE installed[] = {1, 2, 4, 5, 6, 7, 9, 1, 1};
  for (int s = 0; s < 8; ++s) EXPECT_EQ(XlMediaSource(s, *devmode), absent[s]) << s;
  EXPECT_EQ(XlMediaSource(-1, *devmode), 1);
  devmode->tray3Installed = devmode->tray4Installed = devmode->largeTrayInstalled = 1;
  for (int s = 0; s < 8; ++s) EXPECT_EQ(XlMediaSource(s, *devmode), installed[s]) << s;

  // The cases show a width kept within 90 to 297 and a length within 90 to 432. If both sides are
  // under 140 the longer is raised to 140, the width on a tie: 100 x 100 becomes 140 x 100 and 95
  // x 100 becomes 95 x 140. A size with a zero side is left alone.
  const struct {
    int32_t width, length, clampedWidth, clampedLength;
  } customs[] = {{80, 500, 90, 432}, {500, 80, 297, 90}, {100, 100, 140, 100}, {200, 120, 200, 120},
                 {95, 100, 95, 140}, {50, 0, 50, 0},     {300, 300, 297, 300}};
  for (const auto& c : customs) {
    // The clamp changes its arguments in place, so it works on copies and the table stays whole
    // for the messages.
    int32_t w = c.width, l = c.length;
    ClampCustomMediaSize(w, l);
    EXPECT_EQ(w, c.clampedWidth) << c.width << "x" << c.length;
    EXPECT_EQ(l, c.clampedLength) << c.width << "x" << c.length;
  }
}

// Runs one writer on a new stream, so the lines returned belong to that call. What the writer
// changes in the DEVMODE stays there for the next call. The writer is a plain function pointer, so
// the lambdas passed in cannot capture anything.
std::vector<std::string> BeginPageLines(void (*write)(XlStream*, pcl::PclDevmode&), pcl::PclDevmode& devmode) {
  auto stream = xl_tests::KeptStream();
  write(stream.get(), devmode);
  EXPECT_EQ(stream->errorState, 0);
  return xl_tests::Listing(stream.get()).lines;
}

// One DEVMODE serves all the pages here, and later expectations build on the settings made
// earlier.
TEST(XlBeginPageTest, SheetsWithNamedCustomAndCoverMedia) {
  auto devmode = A4Devmode();
  devmode->pub.dmDefaultSource = 257;
  devmode->duplexMode = 1;
  EXPECT_EQ(BeginPageLines([](XlStream* s, pcl::PclDevmode& d) { WriteXlBeginPage(s, d, 9, 0, 0, 0, 0); }, *devmode),
            (std::vector<std::string>{"BeginPage Orientation=0 MediaSize=2 MediaSource=1"}));
  // 80 x 500 mm: clamped in the page, while the settings keep it whole.
  EXPECT_EQ(BeginPageLines([](XlStream* s, pcl::PclDevmode& d) { WriteXlBeginPage(s, d, 0, 80, 500, 3, 0); }, *devmode),
            (std::vector<std::string>{
                "BeginPage Orientation=0 CustomMediaSize=(90,432) CustomMediaSizeUnits=1 MediaSource=1"}));

  // A two-sided job with a cover printed one-sided: the cover's source and simplex on the first
  // sheet, the duplex mode of the binding on the second, nothing on the third.
  devmode->coverPage = 1;
  devmode->coverSimplex = 1;
  // Index 3 is media source 5 in XlMediaSource, while the job's own source 259 is index 2 and
  // media source 4. The different numbers show which source a page took.
  devmode->coverSourceIndex = 3;
  devmode->duplexMode = 2;
  devmode->bindingEdge = 1;
  devmode->pub.dmDefaultSource = 259;
  EXPECT_EQ(BeginPageLines([](XlStream* s, pcl::PclDevmode& d) { WriteXlBeginPage(s, d, 9, 0, 0, 0, 1); }, *devmode),
            (std::vector<std::string>{"BeginPage Orientation=1 MediaSize=2 MediaSource=5 SimplexPageMode=0"}));
  // The cover sheet was written with its own source, yet the index kept in the settings is the
  // job's. The next sheet therefore returns to the job's paper.
  EXPECT_EQ(devmode->sourceIndex, 2);
  EXPECT_EQ(BeginPageLines([](XlStream* s, pcl::PclDevmode& d) { WriteXlBeginPage(s, d, 9, 0, 0, 1, 1); }, *devmode),
            (std::vector<std::string>{"BeginPage Orientation=1 MediaSize=2 MediaSource=4 DuplexPageMode=1"}));
  EXPECT_EQ(BeginPageLines([](XlStream* s, pcl::PclDevmode& d) { WriteXlBeginPage(s, d, 9, 0, 0, 2, 1); }, *devmode),
            (std::vector<std::string>{"BeginPage Orientation=1 MediaSize=2 MediaSource=4"}));
  // Without coverSimplex the cover's back is a plain page from the cover's source.
  devmode->coverSimplex = 0;
  EXPECT_EQ(BeginPageLines([](XlStream* s, pcl::PclDevmode& d) { WriteXlBeginPage(s, d, 9, 0, 0, 0, 0); }, *devmode),
            (std::vector<std::string>{"BeginPage Orientation=0 MediaSize=2 MediaSource=5"}));
  EXPECT_EQ(BeginPageLines([](XlStream* s, pcl::PclDevmode& d) { WriteXlCoverBackPage(s, d, 9, 0, 0, 0); }, *devmode),
            (std::vector<std::string>{"BeginPage Orientation=0 MediaSize=2 MediaSource=5"}));
  // A landscape custom size on another paper is exchanged before it is clamped.
  devmode->customPaper = 1;
  devmode->customWidth = 2000;
  // 200 by 100 becomes 100 by 200 for the landscape page. The result is within the limits, so the
  // clamp leaves it.
  devmode->customLength = 1000;
  devmode->pub.dmOrientation = 2;
  EXPECT_EQ(
      BeginPageLines([](XlStream* s, pcl::PclDevmode& d) { WriteXlCoverBackPage(s, d, 0, 200, 100, 1); }, *devmode),
      (std::vector<std::string>{
          "BeginPage Orientation=1 CustomMediaSize=(100,200) CustomMediaSizeUnits=1 MediaSource=5"}));
}

}  // namespace
