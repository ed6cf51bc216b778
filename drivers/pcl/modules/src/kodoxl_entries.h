/*
 * Declares the calls that carry the engine's pages and drawing into PCL XL output. Each finds the
 * driver context through the surface it is given and returns FALSE when there is none. CopyBits
 * can return earlier: a source that is not a bitmap is answered by erasing the target before any
 * context is looked up.
 */
#pragma once

// kodoxl's page, drawing and text entries, which the shared exports hand over to in the kodoxl
// module.
#include "platformgdi/ddi.h"

namespace kodoxl_entries {

BOOL StartPage(SURFOBJ* surface);
BOOL SendPage(SURFOBJ* surface);

BOOL BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
            POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL StretchBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
                RECTL* sourceRect);
BOOL CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
              POINTL* sourcePoint);
BOOL LineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
            MIX mix);
BOOL StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                LINEATTRS* attributes, MIX mix);
BOOL FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, MIX mix, FLONG options);
// The transform may be null; any other null pointer makes the call return FALSE.
BOOL StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke,
                       LINEATTRS* attributes, BRUSHOBJ* fill, MIX mix, FLONG options);
// kodoxl does not read the mix.
BOOL TextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
             BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, MIX mix);
// Needs a target that has a context and a pattern that is not null.
BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* translation, ULONG hatch);

}  // namespace kodoxl_entries
