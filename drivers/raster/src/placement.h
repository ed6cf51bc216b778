#pragma once

// Several logical pages on one sheet, zoom and fit to paper, booklet cells, page borders and the
// duplex binding: the sheet's layout derived from the settings, and where a point of the current
// logical page lands on the page bitmap.
#include "pdev.h"

namespace qx71xpgd {

// Pages per sheet, order code, booklet, zoom, fit scale, borders, duplex binding edge, shifts
// and back flip from the PDEV's resolved settings.
void DeriveLayout(Pdev& pdev);
// Its two halves: the sheet (before the page geometry) and the binding (after it).
void DeriveSheet(Pdev& pdev);
void DeriveBinding(Pdev& pdev);
// The binding edge of the PDEV's sheets: the settings' edge, remembered as the job's first, or
// for a later PDEV of the job the edge that keeps its pages bound on the job's side; notes in
// the PDEV when the edge returns to its saved value after the next sheet.
LONG DeriveBindingEdge(Pdev& pdev);
// After a sheet is handed on: the saved edge and back flip come back, corrected for the cover.
void ApplyPendingEdgeChange(Pdev& pdev);
// Grid of the sheet by pages per sheet and the deciding orientation.
void GridOf(LONG pagesPerSheet, bool landscape, LONG& rows, LONG& columns);
// The cell (row-major) of the page with `pageCounter` (1 on).
LONG CellOfPage(const PageRecord& page, LONG pageCounter);

// The vertical centring offset of a portrait page on a sheet laid out for landscape pages.
LONG TurnedPortraitOffset(const PageRecord& page);

void PlaceNupPage(const PageRecord& page, POINTL& point);
void PlaceNupRect(const PageRecord& page, RECTL& rect);
// Black frames round the cells placed so far on the sheet.
void DrawPageBorders(const PageRecord& page, BYTE* bitmap, LONG stride);

// Binding shifts in tenths of a millimetre converted to pixels.
LONG ShiftPixels(LONG tenthsOfMillimetre, LONG dpi);

}  // namespace qx71xpgd
