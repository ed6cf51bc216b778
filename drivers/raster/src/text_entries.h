#pragma once

// Glyph text: every glyph of a string drawn one to one from its bitmap through the stretch path,
// its 1 bits in the text colour's halftone and its 0 bits leaving the page as it was.
#include "pdev.h"

namespace qx71xpgd {

// The glyphs of `pstro` cut to `clip`, with the PDEV's TextColours, the stretch flags `flags`
// and `rop` (a ROP3). False when a glyph cannot be had or drawn.
bool DrawGlyphs(Pdev& pdev, SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, const RECTL& clip, ULONG flags, ULONG rop);

}  // namespace qx71xpgd
