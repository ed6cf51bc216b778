#pragma once

// The papers the interface DLL offers: the master table's fixed papers (printer) or the fax
// table, and the working paper table with the queue's custom papers (printer build).
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "driverrecord/paper_table.h"
#include "driverrecord/records.h"

namespace qx71xpui {

inline constexpr int kFixedPrinterPapers = driverrecord::kMasterPapers - 1;  // without the custom size
inline constexpr int kMaxWorkingPapers = 64;
inline constexpr SHORT kUserDefinedSize = 256;  // DMPAPER_USER

// The build's base table: the master table (its 14 records, custom size included) or the fax table.
std::span<const driverrecord::PaperTable> BaseTable();
bool IsBasePaperCode(INT code);
bool IsBaseWindowsCode(INT dmPaperSize);

// The working table (printer) or the fax table; built from the base table when still empty.
std::span<const driverrecord::PaperTable> CurrentPapers();
// The index of the default paper (Letter when `usMeasure`, else A4) in the current papers.
int DefaultPaperIndex(bool usMeasure);
// The first paper with the code; else the last Letter; else the default; 0 when none.
int FindPaperIndex(INT code, bool usMeasure);

// The zoom that fits paper `paper` onto `target` (tenths of a percent): 1000 when either is -1
// or unknown.
INT FitZoom(INT paper, INT target);

// Rebuilds the working table from the queue's custom paper file (printer null: the list as it is;
// the caller's DEVMODE papers when CustomPapers().fromDevmode) into `record`'s custom papers.
// Only ids 257 to 306 enter; a user-defined size the caller asked for (LastSeenPaper() code 256)
// is one more working record, outside the record's custom count. Printer build only.
void LoadCustomPapers(const std::u16string& driverName, HANDLE printer, driverrecord::PrinterData& record);

// The custom paper file of the queue, when it has a "Settings" value.
std::optional<std::filesystem::path> CustomPaperFileOf(HANDLE printer, const std::u16string& driverName);

}  // namespace qx71xpui
