#pragma once

// What the PCL drivers report of a device to the graphics engine (GDIINFO, DEVINFO), from the
// job's settings and a device context's own paper geometry.
#include "pclcommon/settings.h"
#include "platformgdi/ddi.h"

namespace pcl {

inline constexpr int32_t kResidentFontCount = 78;

// kodo5e's page frame of the selected paper, kept by its device context.
struct PclPaperFrame {
  SIZEL paperSizeMm;
  LONG originAdjust;
  LONG printableWidth;  // dots at the job's resolution
  LONG printableHeight;
  int16_t paperCode;
};

// Writes the custom records of a device context's geometry (a copy of PaperGeometryOf) from the
// DEVMODE's paper width and length and from its custom output paper. A custom output paper of no
// usable size (tenths of a millimetre, 1 to 32767 each way) is left out.
void UpdateCustomPaperGeometry(PclDriver driver, const PclDevmode& devmode, PaperGeometry& geometry);

// The geometry record of the DEVMODE's paper and orientation.
int SelectPaperRecord(const PclDevmode& devmode);

// Updates the custom records, then fills the engine's GDIINFO (at most `size` bytes) for the
// DEVMODE's paper at its print quality; kodo5e's page frame too when `frame` is given.
bool FillPclGdiInfo(PclDriver driver, const PclDevmode& devmode, PaperGeometry& geometry, ULONG size, GDIINFO* info,
                    PclPaperFrame* frame);

// The fonts a device context reports: the resident ones (all 78 when the DEVMODE asks for no
// device fonts but the watermark is on) and the downloaded ones.
ULONG ReportedFontCount(const PclDevmode& devmode, int32_t residentFontCount, int32_t downloadFontCount);

// Fills the engine's DEVINFO (at most `size` bytes). Its default palette replaces the context's
// `palette`, which is deleted; false when no palette could be made.
bool FillPclDevInfo(PclDriver driver, const PclDevmode& devmode, int32_t residentFontCount, int32_t downloadFontCount,
                    HPALETTE& palette, ULONG size, DEVINFO* info);

}  // namespace pcl
