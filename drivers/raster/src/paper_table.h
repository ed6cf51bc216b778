#pragma once

// The paper, source and resolution tables of the driver.
#include <span>
#include <string_view>

#include "driverrecord/records.h"
#include "pdev.h"

namespace qx71xpgd {

inline constexpr int kBuiltInPapers = 13;
inline constexpr int kMaxPapers = 64;
inline constexpr SHORT kCustomPaperHeaderCode = 16;  // Paper of a custom size in the page header

// The built-in papers then the custom ones (at most 50, until an id of 0); answers the count.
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

// dmPrintQuality 300 (or -2, low) selects 300 dpi, anything else 600.
SHORT ResolutionOfQuality(SHORT quality);

}  // namespace qx71xpgd
