#pragma once

// Where kodo5e puts a logical page on its sheet: scaled onto another paper (fit to page), or one
// of 2, 4 or 8 pages a sheet, with the registration offsets mirrored on back sides.
#include <cstdint>

#include "pclcommon/output.h"
#include "pclcommon/settings.h"
#include "platformgdi/ddi.h"

namespace kodo5e {

// A page's placement: the registration base (x0, y0) and scale, the drawing area of the logical
// page, the HP-GL/2 window of an N-up page (0, 0, width, height) and the sheet's orientation.
struct PagePlacement {
  int32_t x0 = 0, y0 = 0;
  float scale = 1.0f;
  int32_t logicalPageWidth = 0, logicalPageHeight = 0;
  RECTL nupFrame{0, 0, 0, 0};
  int32_t sheetOrientation = 1;
};

inline constexpr int kPaperListMiss = 22;
// The geometry index of a paper code in the paper list; 22 (the custom record) when not listed.
int PaperListIndex(int code);
// The geometry record of the job's document paper: its code, custom size and orientation.
int DocumentPaperRecord(const pcl::PclDevmode& devmode);

// The page scaled onto the output paper (customPaper set, one page a sheet), by fitMode: placed,
// fitted and centred, or at the origin. False when the document paper has no size.
bool ComputeFitToPage(const pcl::PclDevmode& devmode, const pcl::PaperGeometry& geometry, int32_t resolution,
                      PagePlacement& placement);

// The 0-based slot of the page at position (1..N) of its sheet for N = 2, 4 or 8 by pageOrder (an
// order the table does not list counts as order 1); for 8 up, 8 when the row holds no such page.
// -1 for any other N.
int NupSlot(int pagesPerSheet, int position, int order, bool firstPageLandscape);

// The placement of the page in `slot` of an N-up sheet of the announced paper. False for N other
// than 2, 4 and 8, or when the document paper has no size.
bool ComputeNupPlacement(const pcl::PclDevmode& devmode, const pcl::PaperGeometry& geometry, int32_t resolution,
                         int paperCode, int slot, PagePlacement& placement);

// On the back side of a two-sided sheet negates X (long edge) or Y (short edge); the two swap for a
// single page turned against the first page's orientation.
void MirrorBackSideOffset(const pcl::PclDevmode& devmode, bool backSide, int32_t& x, int32_t& y,
                          int32_t sheetOrientation);

// The registration of a two-sided job printed in reverse order: the first sheet's front pages store
// their offsets and their mirrored back-side offsets as side commands of the layout spool; every
// page then starts a page file. False when the page start fails.
BOOL RecordSheetRegistration(pcl::PclChannel& channel, const pcl::PclDevmode& devmode, int32_t pageCount,
                             int32_t resolution, int32_t x, int32_t y, bool backSide, int32_t sheetOrientation);

// The registration offsets in decipoints: "ESC &l<x>U ESC &l<y>Z".
int RegistrationCommand(char* output, std::size_t capacity, int32_t x, int32_t y, int32_t resolution);

}  // namespace kodo5e
