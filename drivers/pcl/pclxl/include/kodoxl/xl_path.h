#pragma once

// kodoxl's paths: the engine's path objects as PCL XL path operators, and the clip of a drawing
// call as the printer's clip.
#include <cstddef>
#include <vector>

#include "kodoxl/xl_page.h"
#include "kodoxl/xl_stream.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

inline constexpr BYTE kXlPointsSignedByte = 1;
inline constexpr BYTE kXlPointsSignedInt16 = 3;

// The steps of a line batch from `current` through `points` (device dots), point to point, as
// LineRelPath data (dx, dy a point): signed bytes when every step lies within -128..127 on both
// axes, else 16-bit little-endian values. Answers the PointType.
BYTE EncodeXlLineSteps(POINTL current, const POINTL* points, std::size_t count, std::vector<BYTE>& data);

// The path's sub-paths from the current path on: SetCursor at each start, one LineRelPath a batch
// of lines (with geometric line attributes, the pen width of the batch's direction first), one
// BezierPath a curve, CloseSubPath for a closed figure. Coordinates are the path's 28.4 points in
// whole dots. FALSE for a curve batch whose points do not come in threes.
BOOL WriteXlPath(XlStream* stream, PATHOBJ* path, XFORMOBJ* transform, const LINEATTRS* lineAttributes);

// The clip of a drawing call: none or trivial clips to the page, a rectangular clip to its bounds,
// a complex clip to its path (by its unique number), any other to `rectangle`; each written only
// when it differs from the clip in force. FALSE when a complex clip's path cannot be had or
// written.
BOOL SetXlClip(XlStream* stream, XlPageState& state, CLIPOBJ* clip, const RECTL& rectangle);

// A one-pixel box of the colour's grey (0 for black): the grey colour space, the grey level when
// it differs from the one in force, and the box.
void FillXlPixelBox(XlStream* stream, XlPageState& state, ULONG color, const RECTL& box);
// The segments of a path as chains of pixel boxes, stepped along the longer axis: solid, or
// dashed by the first two entries of a style of at least two. The path's points are band
// coordinates; the band top, taken down to a multiple of 1100, is added to them. FALSE for a
// curve batch whose points do not come in threes.
BOOL StrokeXlPathAsPixels(XlStream* stream, XlPageState& state, PATHOBJ* path, ULONG color,
                          const LINEATTRS* lineAttributes, LONG bandTop);

}  // namespace kodoxl
