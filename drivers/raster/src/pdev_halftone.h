#pragma once

// The halftone screen of one PDEV: its table is built from the PDEV's DitherDefinition when a
// document starts and is never changed while in use, so DCs drawing on other threads never share
// or disturb one. A PDEV that draws before any document (a reset's new PDEV) builds its own at
// its first drawing call.
#include "halftone.h"
#include "pdev.h"

namespace qx71xpgd {

// Builds the table for the document about to start; the one in use before is let go.
void BuildPdevHalftone(Pdev& pdev);
// The PDEV's table, built on first use.
const HalftoneTable& PdevHalftone(Pdev& pdev);
// Frees the table with the PDEV.
void ReleasePdevHalftone(Pdev& pdev);

}  // namespace qx71xpgd
