// The device capabilities reported to the engine.
#include "pclcommon/capabilities.h"

#include <algorithm>
#include <cstring>

namespace pcl {
namespace {

constexpr int32_t MarginOf(PclDriver driver) { return driver == PclDriver::kodo5e ? 150 : 100; }

// Tenths of a millimetre to dots at 600 dpi, in single precision.
int32_t TenthsToDots(int32_t tenths) { return static_cast<int32_t>(float(tenths) * 600.0f / 254.0f); }

// Takes tenths of a millimetre and keeps whole millimetres and dots at 600 dpi. A width of 2100
// gives 210 mm and 4960 dots (4960.6 cut off), of which 4660 are printable with a margin of 150.
PaperRecord CustomRecord(int32_t widthTenths, int32_t heightTenths, int32_t margin) {
  const int32_t width = TenthsToDots(widthTenths), height = TenthsToDots(heightTenths);
  return {widthTenths / 10, heightTenths / 10, width - 2 * margin, height - 2 * margin, width, height, margin, margin};
}

bool UsableTenths(int32_t value) { return value >= 1 && value <= 32767; }

// The records hold dots at 600 dpi. The product is formed in 64 bits so that it cannot overflow
// before the division.
LONG Scaled(int32_t dots, int32_t resolution) { return LONG(int64_t(dots) * resolution / 600); }

// Millimetres of a printable direction: the paper less its margins, at the DEVMODE's scale.
ULONG PrintableMm(int32_t mm, int32_t margin, SHORT scale) {
  // Both margins together in millimetres, rounded: 150 dots give 12.7 + 0.55, cut to 13, and 100
  // dots give 9. A 210 mm paper with the first margin keeps 197 mm, or 394 at scale 50.
  int64_t size = mm - int64_t(2.0 * margin * 254 / 6000 + 0.55);
  if (scale != 0) size = size * 100 / scale;
  return ULONG(size);
}

void SetFace(LOGFONTW& font, const char16_t* face) {
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  // Stopping after 31 characters leaves the last unit zero from the memset, so a longer name is
  // cut but still terminated.
  for (int i = 0; face[i] != 0 && i < 31; ++i) font.lfFaceName[i] = face[i];
}

}  // namespace

void UpdateCustomPaperGeometry(PclDriver driver, const PclDevmode& devmode, PaperGeometry& geometry) {
  const int32_t margin = MarginOf(driver);
  const DEVMODEW& dm = devmode.pub;
  if (dm.dmPaperWidth != 0 && dm.dmPaperLength != 0) {
    const PaperRecord record = CustomRecord(dm.dmPaperWidth, dm.dmPaperLength, margin);
    geometry.records[22] = record;
    // The explicit size goes into both orientations unturned, while the custom paper below swaps
    // its sides for landscape.
    geometry.records[22 + kLandscapeRecords] = record;
  }
  const bool booklet = driver == PclDriver::kodo5e && devmode.bookletPrint != 0;
  if (devmode.customPaper != 0 && !booklet && UsableTenths(devmode.customWidth) && UsableTenths(devmode.customLength)) {
    if (dm.dmOrientation == 1)
      geometry.records[23] = CustomRecord(devmode.customWidth, devmode.customLength, margin);
    else
      geometry.records[23 + kLandscapeRecords] = CustomRecord(devmode.customLength, devmode.customWidth, margin);
  }
}

// An explicit width and length win over the paper code. A code without an index falls back to 22,
// the same record that UpdateCustomPaperGeometry rewrites for explicit sizes.
int SelectPaperRecord(const PclDevmode& devmode) {
  const DEVMODEW& dm = devmode.pub;
  const bool landscape = dm.dmOrientation == 2;
  if (dm.dmPaperWidth != 0 && dm.dmPaperLength != 0) return landscape ? 22 + kLandscapeRecords : 22;
  const int index = PaperCodeIndex(dm.dmPaperSize);
  return (index >= 0 ? index : 22) + (landscape ? kLandscapeRecords : 0);
}

bool FillPclGdiInfo(PclDriver driver, const PclDevmode& devmode, PaperGeometry& geometry, ULONG size, GDIINFO* info,
                    PclPaperFrame* frame) {
  if (info == nullptr) return false;
  // Must come before the record is picked, since SelectPaperRecord may choose one that this call
  // rewrites.
  UpdateCustomPaperGeometry(driver, devmode, geometry);
  const PaperRecord& r = geometry.records[SelectPaperRecord(devmode)];
  const DEVMODEW& dm = devmode.pub;
  const int32_t res = dm.dmPrintQuality;
  // The scale moves the reported resolution and the millimetres in opposite directions and leaves
  // the dot counts alone: 600 dpi at scale 50 is reported as 300 dpi over twice the millimetres.
  const ULONG dpi = ULONG(res * dm.dmScale / 100.0 + 0.5);

  GDIINFO g{};
  g.ulVersion = 0x400;
  g.ulTechnology = DT_RASPRINTER;
  g.ulHorzSize = PrintableMm(r.widthMm, r.marginX, dm.dmScale);
  g.ulVertSize = PrintableMm(r.heightMm, r.marginY, dm.dmScale);
  g.ulHorzRes = ULONG(Scaled(r.printableWidth, res));
  g.ulVertRes = ULONG(Scaled(r.printableHeight, res));
  g.cBitsPixel = 8;
  g.cPlanes = 1;
  g.ulNumColors = 8;
  g.ulLogPixelsX = dpi;
  g.ulLogPixelsY = dpi;
  g.flTextCaps = driver == PclDriver::kodo5e ? 0x5837 : 0x19EF;
  g.ulAspectX = ULONG(res / 10);
  g.ulAspectY = ULONG(res / 10);
  // The diagonal of the two equal aspects in whole numbers: 600 dpi gives 60, then 60 x 1414 /
  // 1000 = 84.
  g.ulAspectXY = ULONG(res / 10 * 1414 / 1000);
  g.xStyleStep = 1;
  g.yStyleStep = 1;
  g.denStyleStep = LONG(res / 25.0 + 0.5);
  g.ptlPhysOffset = {Scaled(r.marginX, res), Scaled(r.marginY, res)};
  g.szlPhysSize = {Scaled(r.physicalWidth, res), Scaled(r.physicalHeight, res)};
  g.ulNumPalReg = 256;
  g.ciDevice.Red = {6700, 3300, 0};
  g.ciDevice.Green = {2100, 7100, 0};
  g.ciDevice.Blue = {1400, 800, 0};
  g.ciDevice.AlignmentWhite = {3127, 3290, 0};
  g.ciDevice.RedGamma = g.ciDevice.GreenGamma = g.ciDevice.BlueGamma = 20000;
  g.ulDevicePelsDPI = dpi;
  g.ulHTPatternSize = 15;
  g.flHTFlags = driver == PclDriver::kodo5e ? 0x28A : 4;
  // A caller with a shorter GDIINFO gets only the leading bytes that fit.
  std::memcpy(info, &g, std::min<std::size_t>(size, sizeof g));

  if (frame != nullptr) {
    frame->paperSizeMm = {r.widthMm, r.heightMm};
    frame->originAdjust = 100;
    // Worked out from sizes already scaled and cut to whole dots, so it can differ slightly from
    // ulHorzRes, which scales the record's printable width directly.
    frame->printableWidth = g.szlPhysSize.cx - 2 * g.ptlPhysOffset.x;
    frame->printableHeight = g.szlPhysSize.cy - 2 * g.ptlPhysOffset.y;
    frame->paperCode = dm.dmPaperSize;
  }
  return true;
}

ULONG ReportedFontCount(const PclDevmode& devmode, int32_t residentFontCount, int32_t downloadFontCount) {
  const int32_t resident =
      devmode.noDeviceFonts != 0 && devmode.watermarkOn != 0 ? kResidentFontCount : residentFontCount;
  return ULONG(resident + downloadFontCount);
}

bool FillPclDevInfo(PclDriver driver, const PclDevmode& devmode, int32_t residentFontCount, int32_t downloadFontCount,
                    HPALETTE& palette, ULONG size, DEVINFO* info) {
  if (info == nullptr) return false;
  const int32_t res = devmode.pub.dmPrintQuality;
  DEVINFO d{};
  // The OR binds tighter than the conditional, so only kodoxl's value gains the Bezier capability,
  // and only without banding.
  d.flGraphicsCaps = driver == PclDriver::kodo5e ? 0x202001DE : 0x200081DE | (devmode.banding == 0 ? GCAPS_BEZIERS : 0);
  LOGFONTW& font = d.lfDefaultFont;
  // A positive height means the cell height, a negative one the character height: at 600 dpi
  // kodo5e gets 83 and kodoxl -83.
  font.lfHeight = driver == PclDriver::kodo5e ? (res * 10 + 36) / 72 : -(10 * res) / 72;
  font.lfWeight = 400;
  font.lfCharSet = 1;
  font.lfPitchAndFamily = 0x32;
  d.lfAnsiVarFont = font;
  SetFace(d.lfAnsiVarFont, u"CG Times (WN)");
  d.lfAnsiVarFont.lfPitchAndFamily = 0x22;
  d.lfAnsiFixFont = font;
  SetFace(d.lfAnsiFixFont, u"CG Times (WN)");
  d.cFonts = ReportedFontCount(devmode, residentFontCount, downloadFontCount);
  d.iDitherFormat = BMF_24BPP;
  // The caller keeps the handle between calls, so an earlier palette is deleted before its
  // replacement is made. If that fails, the handle is left null and info is not written.
  if (palette != nullptr) EngDeletePalette(palette);
  palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  if (palette == nullptr) return false;
  d.hpalDefault = palette;
  std::memcpy(info, &d, std::min<std::size_t>(size, sizeof d));
  return true;
}

}  // namespace pcl
