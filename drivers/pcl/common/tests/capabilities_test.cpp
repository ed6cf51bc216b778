// The capabilities reported to the engine: page sizes at both resolutions in both drivers, the
// custom records of each device context, and the fonts and palette of DEVINFO.
#include "pclcommon/capabilities.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace pcl;

namespace {

// Changes only orientation (2 is landscape) and resolution. The tests rely on DefaultPclDevmode
// choosing A4, which the expected sizes and paper code 9 confirm.
PclDevmode A4Landscape(SHORT quality) {
  PclDevmode d;
  DefaultPclDevmode(d, false);
  d.pub.dmOrientation = 2;
  d.pub.dmPrintQuality = quality;
  return d;
}

TEST(FillPclGdiInfo, A4LandscapeInBothDriversAndResolutions) {
  // The printable width is the physical width less the offset on both sides: 7014 - 2 × 150 = 6714
  // for kodo5e and 7014 - 2 × 100 = 6814 for kodoxl. At 300 dpi the offsets halve, giving 3507 - 2
  // × 75 = 3357.
  const struct {
    PclDriver driver;
    SHORT quality;
    ULONG horzRes, vertRes;
    LONG offset;
    LONG physWidth;
  } cases[] = {{PclDriver::kodo5e, 600, 6714, 4660, 150, 7014},
               {PclDriver::kodo5e, 300, 3357, 2330, 75, 3507},
               {PclDriver::kodoxl, 600, 6814, 4760, 100, 7014},
               {PclDriver::kodoxl, 300, 3407, 2380, 50, 3507}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    const PclDevmode d = A4Landscape(c.quality);
    // A copy that can be written to, because filling the GDIINFO may also store custom paper sizes
    // in the geometry passed in.
    PaperGeometry geometry = PaperGeometryOf(c.driver);
    GDIINFO info;
    // A pattern other than zero tells a cleared field from one left alone. The panning width
    // checked below must read 0, so the structure has to be cleared before it is filled.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_TRUE(FillPclGdiInfo(c.driver, d, geometry, sizeof info, &info, nullptr));
    EXPECT_EQ(info.ulHorzRes, c.horzRes);
    EXPECT_EQ(info.ulVertRes, c.vertRes);
    EXPECT_EQ(info.ptlPhysOffset.x, c.offset);
    EXPECT_EQ(info.szlPhysSize.cx, c.physWidth);
    EXPECT_EQ(info.ulLogPixelsX, ULONG(c.quality));
    // Integer steps in this order: 600 / 10 × 1414 / 1000 gives 84, and 300 gives 42.
    EXPECT_EQ(info.ulAspectXY, ULONG(c.quality / 10 * 1414 / 1000));
    EXPECT_EQ(info.denStyleStep, c.quality == 600 ? 24 : 12);
    EXPECT_EQ(info.flTextCaps, c.driver == PclDriver::kodo5e ? 0x5837u : 0x19EFu);
    EXPECT_EQ(info.ulTechnology, 2u);
    EXPECT_EQ(info.ciDevice.AlignmentWhite.y, 3290);
    EXPECT_EQ(info.ulPanningHorzRes, 0u);  // not ours to write
  }
}

TEST(FillPclGdiInfo, MillimetresLoseTheMarginsAndKodo5eKeepsItsFrame) {
  const PclDevmode d = A4Landscape(300);
  PaperGeometry geometry = PaperGeometryOf(PclDriver::kodo5e);
  GDIINFO info{};
  PclPaperFrame frame{};
  ASSERT_TRUE(FillPclGdiInfo(PclDriver::kodo5e, d, geometry, sizeof info, &info, &frame));
  // 297 less int(2 × 150 × 254 / 6000 + 0.55) = 13.
  EXPECT_EQ(info.ulHorzSize, 284u);
  // The short side loses the same 13 mm: 210 - 13 = 197.
  EXPECT_EQ(info.ulVertSize, 197u);
  EXPECT_EQ(frame.paperSizeMm.cx, 297);
  EXPECT_EQ(frame.printableWidth, 3507 - 150);
  EXPECT_EQ(frame.printableHeight, 2480 - 150);
  EXPECT_EQ(frame.originAdjust, 100);
  EXPECT_EQ(frame.paperCode, 9);
}

TEST(UpdateCustomPaperGeometry, EachContextKeepsItsOwnCustomRecords) {
  // The two dimensions are in tenths of a millimetre, so 1000 is the 100 mm expected in widthMm.
  // Although the page is landscape they are not exchanged: the width of 1000 gives the horizontal
  // resolution, 2362 - 300 = 2062.
  PclDevmode custom = A4Landscape(600);
  custom.pub.dmPaperWidth = 1000;
  custom.pub.dmPaperLength = 1500;
  PaperGeometry mine = PaperGeometryOf(PclDriver::kodo5e), other = PaperGeometryOf(PclDriver::kodo5e);
  GDIINFO info{};
  ASSERT_TRUE(FillPclGdiInfo(PclDriver::kodo5e, custom, mine, sizeof info, &info, nullptr));
  // 1000 × 600 / 254 = 2362.2, 1500 × 600 / 254 = 3543.3; margins 150.
  EXPECT_EQ(info.ulHorzRes, 2062u);
  EXPECT_EQ(info.ulVertRes, 3243u);
  EXPECT_EQ(mine.records[22].physicalWidth, 2362);
  EXPECT_EQ(mine.records[46].physicalHeight, 3543);
  EXPECT_EQ(mine.records[46].widthMm, 100);
  // Another context's capabilities do not see them.
  ASSERT_TRUE(FillPclGdiInfo(PclDriver::kodo5e, A4Landscape(600), other, sizeof info, &info, nullptr));
  EXPECT_EQ(other.records[22].physicalWidth, 0);
  // A newly taken geometry must be empty as well, which shows that the custom size went into the
  // caller's copy and not into the table the copies come from.
  EXPECT_EQ(PaperGeometryOf(PclDriver::kodo5e).records[22].physicalWidth, 0);

  // The custom output paper: exchanged in landscape, left out in a kodo5e booklet or without a size.
  PclDevmode output = A4Landscape(600);
  output.customPaper = 1;
  output.customWidth = 1000;
  output.customLength = 2000;
  UpdateCustomPaperGeometry(PclDriver::kodoxl, output, other);
  // Exchanged, the length gives the width: 2000 × 600 / 254 = 4724.4, cut to 4724. The kodoxl
  // margins of 100 on each side leave 4524 printable.
  EXPECT_EQ(other.records[47].physicalWidth, 4724);
  EXPECT_EQ(other.records[47].physicalHeight, 2362);
  EXPECT_EQ(other.records[47].printableWidth, 4524);
  output.bookletPrint = 1;
  // Had the booklet not kept it out, this length would show as a width of 7086, so the 0 below
  // means that the record was not filled.
  output.customLength = 3000;
  UpdateCustomPaperGeometry(PclDriver::kodo5e, output, mine);
  EXPECT_EQ(mine.records[47].physicalWidth, 0);
  // With the booklet off again, the negative width is the only reason left to refuse the size.
  output.bookletPrint = 0;
  output.customWidth = -5;
  UpdateCustomPaperGeometry(PclDriver::kodo5e, output, mine);
  EXPECT_EQ(mine.records[47].physicalWidth, 0);
}

TEST(FillPclDevInfo, FontsAndThePalette) {
  // With device fonts switched off the count is 0, unless the watermark is on: then 78 is reported
  // even though the caller passes a resident count of 0. With device fonts allowed, the watermark
  // makes no difference.
  const struct {
    int32_t noDeviceFonts, watermarkOn, resident;
    ULONG fonts;
  } cases[] = {{1, 0, 0, 0}, {1, 1, 0, 78}, {0, 0, 78, 78}, {0, 1, 78, 78}};
  // The same handle passes through every call below. The first call has to set it, hpalDefault
  // must match it each time, and it is deleted once at the end.
  HPALETTE palette = nullptr;
  for (const auto& c : cases) {
    PclDevmode d = A4Landscape(600);
    d.noDeviceFonts = c.noDeviceFonts;
    d.watermarkOn = c.watermarkOn;
    DEVINFO info{};
    ASSERT_TRUE(FillPclDevInfo(PclDriver::kodo5e, d, c.resident, 0, palette, sizeof info, &info));
    EXPECT_EQ(info.cFonts, c.fonts);
    EXPECT_NE(palette, nullptr);
    EXPECT_EQ(info.hpalDefault, palette);
    EXPECT_EQ(info.lfDefaultFont.lfHeight, 83);
    EXPECT_EQ(info.flGraphicsCaps, 0x202001DEu);
  }
  PclDevmode banded = A4Landscape(600);
  DEVINFO info{};
  ASSERT_TRUE(FillPclDevInfo(PclDriver::kodoxl, banded, 78, 0, palette, sizeof info, &info));
  EXPECT_EQ(info.flGraphicsCaps, 0x200081DFu);
  // The sign differs between the drivers: in a LOGFONT a positive height measures the character
  // cell, a negative one the character without its internal leading.
  EXPECT_EQ(info.lfDefaultFont.lfHeight, -83);
  EXPECT_EQ(info.lfAnsiVarFont.lfPitchAndFamily, 0x22);
  EXPECT_EQ(std::u16string(info.lfAnsiFixFont.lfFaceName), u"CG Times (WN)");
  EXPECT_EQ(info.iDitherFormat, 5u);
  banded.banding = 1;
  ASSERT_TRUE(FillPclDevInfo(PclDriver::kodoxl, banded, 78, 0, palette, sizeof info, &info));
  // Banding changes one thing here, the lowest capability bit, which is cleared.
  EXPECT_EQ(info.flGraphicsCaps, 0x200081DEu);
  EXPECT_TRUE(EngDeletePalette(palette));
}

}  // namespace
