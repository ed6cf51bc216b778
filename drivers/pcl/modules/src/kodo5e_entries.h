#pragma once

// kodo5e's own entries: the page life cycle, the blits as PCL raster graphics and the paths as
// HP-GL/2. The module's exports, and so its function table, hand over to them.
#include <span>
#include <string>

#include "pclcommon/pdev.h"
#include "platformgdi/driver_entries.h"

namespace kodo5e {

// A booklet or reverse-order job: its pages go through the layout spool.
bool ThroughLayoutSpool(const pcl::PclDevmode& devmode);

// Ends the job's soft fonts on the printer (delete commands) and empties the context's table.
void ReleaseSoftFonts(pcl::PclPdev& pdev);

// The page frame, sheet set-up and registration of a new page; the job's start on the first.
BOOL StartPage(pcl::PclPdev& pdev);
// The page's end: the N-up frame, the sheet's end, the page handed on. FALSE when a write failed.
BOOL SendPage(pcl::PclPdev& pdev);

// The pattern id of a bitmap pattern brush, downloaded again at every use.
inline constexpr int kBitmapPatternId = 501;

// Makes a brush's pattern current in PCL: a hatch selected (3), a solid colour's grey pattern
// downloaded (4) or already held (5), a bitmap pattern downloaded (kBitmapPatternId; three times
// as wide and tall when `enlarge`); -1 when the brush has none or a write fails.
int SelectBrushPattern(pcl::PclPdev& pdev, BRUSHOBJ* brush, bool enlarge = false);
// The target rectangle, or its parts within the clip, filled with a brush in HP-GL/2 under `rop`.
BOOL FillRectanglesWithPattern(pcl::PclPdev& pdev, CLIPOBJ* clip, BRUSHOBJ* brush, const RECTL& target, int rop);

// The drawing entries behind the function table.
BOOL BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
            POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL StretchBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect, RECTL* sourceRect);
BOOL CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect, POINTL* sourcePoint);
BOOL FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, MIX mix, FLONG options);
BOOL StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                LINEATTRS* attributes, MIX mix);
// The path edged with the stroke brush's pen and filled with the fill brush, once a clip rectangle.
BOOL StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke,
                       LINEATTRS* attributes, BRUSHOBJ* fill, MIX mix, FLONG options);
// A one-pixel line in the brush's pen within its bounds, once for each clip rectangle the bounds
// reach into. FALSE on a banded page, where the engine draws it.
BOOL LineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, const RECTL* bounds,
            MIX mix);
BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch);
BOOL TextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
             BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, MIX mix);

// A PCL rectangle fill at page coordinates (corners put in order, at least one pixel each way) in
// black, white or the brush's pattern.
BOOL FillPclRectangle(pcl::PclPdev& pdev, BRUSHOBJ* brush, RECTL r);

// A cosmetic solid or dashed line on a banded page as PCL rectangle fills, one a pixel step, kept
// within the clip's rows (`clipRows`, page rows). Answers nothing: once started it counts as drawn.
void StrokePathAsRaster(pcl::PclPdev& pdev, PATHOBJ* path, BRUSHOBJ* brush, const LINEATTRS* attributes,
                        RECTL clipRows);

// The colours of an indexed source of `bits` bits a pixel (2^bits entries into `table`): the
// translation's table, else its source palette, else greys.
void FillColourTable(XLATEOBJ* xlate, int bits, ULONG* table);

// One rectangle filled with a brush under a raster operation: 0 for white and black, 1 for a
// pattern; -1 for a rectangle above the page, a brush with no pattern or a failed write.
int FillSingleRectangle(pcl::PclPdev& pdev, BRUSHOBJ* brush, const RECTL& r, ROP4 rop4);

// The selection string of resident font `fontNumber` (1 to 78) from its metrics, cut after its
// first "T" (else to 20 characters); empty for a font the context has not loaded.
std::string GetResidentSelectString(const pcl::PclPdev& pdev, int32_t fontNumber);

// The job's watermark on the current page, in the printer's face or downloaded from the engine's
// TrueType font; a watermark that cannot be drawn is left out and the page goes on.
void PrintWatermark(pcl::PclPdev& pdev);

// A text run drawn as its glyphs' outlines filled with the foreground brush under the call's mix,
// winding rule (a simulated bold also edged by a three-pixel pen). FALSE, possibly after some
// glyphs, when a glyph's outline cannot be had or a glyph cannot be drawn.
BOOL DrawTextAsPaths(SURFOBJ* surface, pcl::PclPdev& pdev, std::span<const GLYPHPOS> glyphs, FONTOBJ* font,
                     CLIPOBJ* clip, BRUSHOBJ* foreground, MIX mix);

// Whether a translation of 24 or 32 bits a pixel swaps red and blue.
BOOL IsRedBlueSwap(XLATEOBJ* xlate, ULONG bitsPerPixel);

}  // namespace kodo5e

// The entries the shared exports call in the kodo5e module, by the names kodoxl's give them.
namespace kodo5e_entries {

BOOL StartPage(SURFOBJ* surface);
BOOL SendPage(SURFOBJ* surface);
using kodo5e::BitBlt;
using kodo5e::CopyBits;
using kodo5e::FillPath;
using kodo5e::LineTo;
using kodo5e::RealizeBrush;
using kodo5e::StretchBlt;
using kodo5e::StrokeAndFillPath;
using kodo5e::StrokePath;
using kodo5e::TextOut;

}  // namespace kodo5e_entries
