#pragma once

// The fax build's paper table: sixteen fixed papers whose printable widths are the fax scan-line
// widths (864, 1024 and 1216 hundredths of an inch: 1728, 2048 and 2432 pixels at 200 dpi).
#include <span>

#include "paper_table.h"
#include "pdev.h"

namespace qx71xpgd {

// One orientation of a fax paper; every size in hundredths of an inch but the first two (tenths
// of a millimetre).
struct FaxPaperRecord {
  SHORT WidthMm, HeightMm;
  SHORT Width, Height;
  SHORT PrintableWidth, PrintableHeight;
  SHORT Left, Top;
  SHORT Rotate;  // 1: the page image is sent turned
};

struct FaxPaperEntry {
  SHORT Code;         // the PJL library's paper code
  SHORT DevmodeSize;  // dmPaperSize
  FaxPaperRecord Portrait, Landscape;
};

inline constexpr int kFaxPapers = 16;
extern const FaxPaperEntry FaxPaperTable[kFaxPapers];

// The entry of a paper code; an unknown code gives Letter's (code 3).
const FaxPaperEntry& FaxPaperOfCode(INT code);
// The fax papers as the paper table of a PDEV (answers the count).
int BuildFaxPaperTable(Paper (&table)[kMaxPapers]);

}  // namespace qx71xpgd
