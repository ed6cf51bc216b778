#pragma once

// kodoxl's page framing apart from the device context: the remembered PCL XL state kept in the
// DEVMODE's run-time bytes, the N-up slots and boxes, fit to another paper, the MediaSize and
// MediaSource values, the clamped custom size, and the BeginPage of a sheet.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "kodoxl/xl_stream.h"
#include "pclcommon/settings.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// The remembered PCL XL state, bytes 1100 to 1251 of the DEVMODE. "Unknown" values force the next
// write of their operator.
struct XlPageState {
  char fontName[100];  // NUL-terminated; empty: unknown
  int32_t symbolSet;
  float charSize;
  BYTE boldState;  // 0 no bold value in force, 1 one in force, 0xFF unknown
  BYTE shearState;
  BYTE attributeState;
  BYTE reserved1211;
  int32_t charAngle;  // -500 unknown
  float charScaleX, charScaleY;
  int16_t rop3;       // 255 unknown
  int16_t brushGrey;  // -1 unknown
  BYTE clipKind;      // kXlClip*
  BYTE reserved1229[3];
  int32_t clipLeft, clipTop, clipRight, clipBottom;
  int32_t clipPathId;
};
static_assert(sizeof(XlPageState) == sizeof(pcl::PclDevmode::xlPageState));
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, symbolSet) == 1200);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, charSize) == 1204);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, boldState) == 1208);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, attributeState) == 1210);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, charAngle) == 1212);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, charScaleY) == 1220);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, rop3) == 1224);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, brushGrey) == 1226);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, clipKind) == 1228);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, clipLeft) == 1232);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, clipBottom) == 1244);
static_assert(offsetof(pcl::PclDevmode, xlPageState) + offsetof(XlPageState, clipPathId) == 1248);
static_assert(offsetof(pcl::PclDevmode, xlPageState) % alignof(XlPageState) == 0);

inline XlPageState& XlPageStateOf(pcl::PclDevmode& devmode) {
  return *reinterpret_cast<XlPageState*>(devmode.xlPageState);
}

inline constexpr BYTE kXlClipRectangle = 1, kXlClipToPage = 2, kXlClipPath = 3, kXlClipUnknown = 255;

// Without a name the remembered font is emptied (TRUE). Otherwise FALSE when name, size and
// symbol set are those remembered, else they are remembered and TRUE (the caller writes SetFont).
// A name too long to remember is never taken as the one in force.
BOOL XlFontChanged(XlPageState& state, const BYTE* name, std::size_t length, float size, int32_t symbolSet);
// Whether the clip of `kind` (a rectangle, or a path id; 0 for none) differs from the one in force;
// it is remembered unless FALSE. kXlClipUnknown forgets the clip.
BOOL XlClipChanged(XlPageState& state, BYTE kind, const RECTL* rectangle, int32_t pathId);
// At every page start: everything unknown.
void ResetXlPageState(XlPageState& state);

// The slot (1-based) of the page after `pageCount` pages on an N-up sheet; none for an N, order
// or position outside the tables.
std::optional<int> XlNupSlot(int n, int32_t pageCount, int orientation, int order);

// A logical page's placement on the sheet, in dots of the job's resolution.
struct XlPagePlacement {
  RECTL pageBox{};
  RECTL originBox{};
  RECTL borderBox{};
  float scale = 1;
  int sheetOrientation = 0;  // 1 landscape
};
// The boxes of slot `slot` for 2, 4 or 8 pages a sheet, from the paper announced in the PJL header
// (`paperCode`) and the document paper of the DEVMODE, against the device context's geometry
// (custom records written). None for another N or a paper of no size.
std::optional<XlPagePlacement> SetupXlPage(const pcl::PclDevmode& devmode, const pcl::PaperGeometry& geometry,
                                           int16_t paperCode, int32_t resolution, int n, int slot);

// One page a sheet on another paper (`customPaper`): the origin and scale by `fitMode`.
struct XlFitToPage {
  int16_t originX = 0, originY = 0;
  float scale = 1;
  RECTL pageBox{};
  RECTL originBox{};
  RECTL borderBox{};
  int32_t outputPrintableWidth = 0, outputPrintableHeight = 0;
};
XlFitToPage ComputeXlFitToPage(const pcl::PclDevmode& devmode, const pcl::PaperGeometry& geometry, int32_t resolution);

// The MediaSize value of a paper code; `japaneseMapping` picks it for three papers.
BYTE XlMediaSizeCode(int16_t paperCode, int32_t japaneseMapping);
// The MediaSource value of a source index; the optional trays only when installed.
BYTE XlMediaSource(int32_t sourceIndex, const pcl::PclDevmode& devmode);
// A custom size in millimetres brought into what the printer takes.
void ClampCustomMediaSize(int32_t& width, int32_t& length);

// The BeginPage of a sheet, orientation `orientation`: the paper in force (`paperCode`, or the
// custom size in millimetres when both are non-zero), the source (the cover's on the first sheet
// of a job with a cover), and on the first two sheets of a two-sided job whose cover is printed
// one-sided, the simplex and duplex page modes. `sourceIndex` takes dmDefaultSource - 257.
BOOL WriteXlBeginPage(XlStream* stream, pcl::PclDevmode& devmode, int16_t paperCode, int32_t customWidthMm,
                      int32_t customLengthMm, int32_t pageCount, BYTE orientation);
// The BeginPage of a cover sheet's back, from the cover's source.
BOOL WriteXlCoverBackPage(XlStream* stream, pcl::PclDevmode& devmode, int16_t paperCode, int32_t customWidthMm,
                          int32_t customLengthMm, BYTE orientation);

}  // namespace kodoxl
