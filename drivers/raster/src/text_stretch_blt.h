#pragma once

// The stretch path that blits of deep sources and glyph text share: `psoSrc` drawn from
// `prclSrc` into `prclDest` of the page, clipped by `pco`. Colours of a source of 8 bits or fewer
// come from `pxlo`, else from `pulPalette2` (two entries, background then foreground); `pbo` a
// solid brush or none; `rop` the ROP3 << 16; `flags` bit 0 keeps the page under a one-bit
// source's 0 bits (text), bit 31 lets a source draw without any colour table.
#include "platformgdi/ddi.h"

namespace qx71xpgd {

inline constexpr ULONG kStretchTextMode = 0x1;
inline constexpr ULONG kStretchNoPalette = 0x80000000;

BOOL TextStretchBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc,
                    ULONG* pulPalette2, BRUSHOBJ* pbo, ULONG rop, ULONG flags);

}  // namespace qx71xpgd
