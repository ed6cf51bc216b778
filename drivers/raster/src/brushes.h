#pragma once

// Brushes as the drawing entries use them: a brush's solid colour and the driver's realization
// (DrvRealizeBrush, entries.h) of the others, and the one-bit copy of a deeper pattern.
#include "blit_records.h"
#include "pdev.h"

namespace qx71xpgd {

// The colour of `pbo` (0x00BBGGRR) and, for a brush that is not solid, its realization (made
// now when the engine has none yet); 0 when such a brush cannot be realized. Without a brush
// the colour is white for a ROP4 of at least 0x100 whose foreground ROP3 is not 0, else black.
int GetBrushColor(const Pdev& pdev, BRUSHOBJ* pbo, ULONG& colour, const RealizedBrush*& realized, ROP4 rop4);

// A one-bit copy of `psoPattern` made by the engine's blit through `pxlo`; null on failure.
// The caller frees it with DeleteBitmapSurface(result, *phsurf).
SURFOBJ* ConvertPatternToMono(const Pdev& pdev, SURFOBJ* psoPattern, XLATEOBJ* pxlo, HSURF* phsurf);

}  // namespace qx71xpgd
