#pragma once

// The paper, source and resolution tables of the driver.
#include <span>
#include <string_view>

#include "driverrecord/records.h"
#include "pdev.h"

namespace qx71xpgd {

inline constexpr int kBuiltInPapers = 13;
// The papers of the build's own table (the printer's 13, the fax build's 16).
int BuiltInPaperCount();
inline constexpr int kMaxPapers = 64;
inline constexpr SHORT kCustomPaperHeaderCode = 16;  // Paper of a custom size in the page header

// The built-in papers then the custom ones (at most 50, until an id of 0); answers the count.
// The fax build has its own papers and no custom ones.
int BuildPaperTable(std::span<const driverrecord::CustomPaperEntry> custom, Paper (&table)[kMaxPapers]);
// A custom entry as a table paper: metric entries (inch units) converted and limited.
Paper CustomPaper(const driverrecord::CustomPaperEntry& entry);

// The index of the paper with that dmPaperSize, or -1.
int PaperIndexOfSize(std::span<const Paper> table, SHORT devmodeSize);
int PaperIndexOfCode(std::span<const Paper> table, INT code);
// Letter or A4 by the measure.
int MeasureDefaultIndex(std::span<const Paper> table, bool usMeasure);

// The built-in form name of a paper (by its paper size, not its place); empty when it has none.
std::u16string_view BuiltInFormName(SHORT devmodeSize);

// Source index from dmDefaultSource, and the tray code of the page header.
INT SourceIndexOfBin(SHORT bin);
INT TrayOfBin(SHORT bin);

// The resolution of a dmPrintQuality. Printer: 300 (or -2, low) selects 300 dpi, anything else
// 600. Fax: 400 or -2 give 400, 600 or -3 give 600, anything else 200.
SHORT ResolutionOfQuality(SHORT quality);
// The resolution table's rows: printer 300 and 600 dpi, fax 200, 400 and 600 dpi.
LONG ResolutionOfIndex(INT index);
INT IndexOfResolution(LONG dpi);
// The record's resolution index within the build's table (printer 1, fax 0 otherwise).
INT ResolutionIndexOfRecord(INT index);

}  // namespace qx71xpgd
