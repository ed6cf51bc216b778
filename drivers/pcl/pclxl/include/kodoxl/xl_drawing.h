#pragma once

// kodoxl's drawing calls on the device context: bit-block transfers, stretched and copied bitmaps,
// and stroked and filled paths, each with its ROP3, clip, brush and pen, as PCL XL.
#include "kodoxl/xl_page.h"
#include "kodoxl/xl_stream.h"
#include "pclcommon/pdev.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// ROP3 and SetROP when the ROP3 differs from the one in force.
void WriteXlRop3(XlStream* stream, XlPageState& state, BYTE rop3);

// The rectangle filled with the brush: no pen, the brush, a rectangle path painted.
BOOL FillXlRectangle(pcl::PclPdev& pdev, BRUSHOBJ* brush, const RECTL& rectangle, BYTE rop3);
// A pattern copy (ROP3 0xF0): the engine's on a banded page, else the call's clip against the
// page and the rectangle filled.
BOOL FillXlPatternRect(pcl::PclPdev& pdev, SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, const RECTL* rectangle,
                       POINTL* brushOrigin, ROP4 rop4);
// Any other ROP3 of the pattern alone: the brush, then the engine's on a banded page, else a
// rectangle without a pen.
BOOL FillXlBrushRect(pcl::PclPdev& pdev, SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, const RECTL* rectangle,
                     POINTL* brushOrigin, ROP4 rop4);
// The path stroked with the brush as pen (ROP3 0 strokes black), no brush.
BOOL StrokeXlPath(pcl::PclPdev& pdev, PATHOBJ* path, XFORMOBJ* transform, BRUSHOBJ* brush, const LINEATTRS* attributes,
                  BYTE rop3);
// The path filled with the fill brush (winding or even-odd), stroked too when a pen is given.
BOOL FillXlPath(pcl::PclPdev& pdev, PATHOBJ* path, XFORMOBJ* transform, BRUSHOBJ* pen, const LINEATTRS* attributes,
                BRUSHOBJ* fill, BYTE rop3, FLONG options);

// The entries' work once the surface's context is found.
BOOL XlBitBlt(pcl::PclPdev& pdev, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
              RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
              ROP4 rop4);
BOOL XlStretchBlt(pcl::PclPdev& pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
                  RECTL* sourceRect);
BOOL XlCopyBits(pcl::PclPdev& pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
                POINTL* sourcePoint);
BOOL XlStrokePath(pcl::PclPdev& pdev, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                  LINEATTRS* attributes, MIX mix);
// A one-dot solid line from (x1, y1) to (x2, y2) in the brush; unbanded pages only.
BOOL XlLineTo(pcl::PclPdev& pdev, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL from, POINTL to, const RECTL* bounds, MIX mix);
// A fill (no pen) or a fill and stroke.
BOOL XlFillPath(pcl::PclPdev& pdev, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* pen,
                LINEATTRS* attributes, BRUSHOBJ* fill, MIX mix, FLONG options);

}  // namespace kodoxl
