#pragma once

// The fax build's paper table: sixteen fixed papers whose printable widths are the fax scan-line
// widths (864, 1024 and 1216 hundredths of an inch: 1728, 2048 and 2432 pixels at 200 dpi).
#include <span>

#include "driverrecord/paper_table.h"
#include "paper_table.h"
#include "pdev.h"

namespace qx71xpgd {

// The fax papers are driverrecord's fax table (driverrecord/paper_table.h).
using FaxPaperRecord = driverrecord::PaperBlock;
using FaxPaperEntry = driverrecord::PaperTable;
inline constexpr int kFaxPapers = driverrecord::kFaxPapers;
inline constexpr const FaxPaperEntry (&FaxPaperTable)[kFaxPapers] = driverrecord::kFaxPaperTable;

// The entry of a paper code; an unknown code gives Letter's (code 3).
const FaxPaperEntry& FaxPaperOfCode(INT code);
// The fax papers as the paper table of a PDEV (answers the count).
int BuildFaxPaperTable(Paper (&table)[kMaxPapers]);

}  // namespace qx71xpgd
