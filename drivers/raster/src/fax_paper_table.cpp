/*
 * Finds a fax paper by its code and copies the fixed fax table into a PDEV's paper table.
 */
#include "fax_paper_table.h"

namespace qx71xpgd {

const FaxPaperEntry& FaxPaperOfCode(INT code) {
  const FaxPaperEntry* letter = &FaxPaperTable[0];
  // Letter is picked up by its code on the way, so the fallback does not depend on its position in
  // the table.
  for (const FaxPaperEntry& entry : FaxPaperTable) {
    if (entry.Code == code) return entry;
    if (entry.Code == 3) letter = &entry;
  }
  return *letter;
}

int BuildFaxPaperTable(Paper (&table)[kMaxPapers]) {
  for (int i = 0; i < kFaxPapers; ++i) {
    const FaxPaperEntry& entry = FaxPaperTable[i];
    table[i] = Paper{entry.Code,
                     entry.DevmodeSize,
                     entry.Portrait.WidthMm,
                     entry.Portrait.HeightMm,
                     entry.Portrait.Rotate,
                     entry.Landscape.Rotate};
  }
  return kFaxPapers;
}

}  // namespace qx71xpgd
