#pragma once

// The page geometry of a PDEV and what the engine is told of the device (GDIINFO, DEVINFO),
// scaled for N-up, fit to paper and zoom.
#include "pdev.h"

namespace qx71xpgd {

// The paper of the document (the PDEV's paper index) and of the sheet (its paper code).
const Paper& DocumentPaper(const Pdev& pdev);
const Paper& SheetPaper(const Pdev& pdev);
// The orientation of the sheet: the page's, turned for 2 and 8 pages per sheet.
bool SheetLandscape(const Pdev& pdev, bool pageLandscape);

// The graphic enhanced mode: a 24-bit surface and the engine's own halftoning.
inline bool GraphicEnhanced(const Pdev& pdev) { return pdev.Resolved.Record.PaperSettings.GraphicEnhanced != 0; }

void ComputePageGeometry(Pdev& pdev);
// The scale factor in thousandths (stored in the page record's ZoomPerMille).
LONG ScaleFactor(Pdev& pdev);
void FillGdiInfo(Pdev& pdev, GDIINFO& info);
void FillDevInfo(Pdev& pdev, DEVINFO& info);

}  // namespace qx71xpgd
