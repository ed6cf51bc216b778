// The capability tables of the papers and paper types, and the booklet papers.
#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "build_column.h"
#include "qx71xpui/setting_rules.h"

namespace qx71xpui {

namespace {

// Callers count the columns from 1, so column n is flags[n - 1].
constexpr INT kPaperColumns = 17;
constexpr INT kMediaColumns = 10;
// The row that stands for all custom papers; only the printer table has it.
constexpr INT kCustomRowCode = 16;

struct PaperRow {
  INT code;
  std::array<BYTE, kPaperColumns> flags;
};

// clang-format off
constexpr PaperRow kPrinterPaperRows[] = {
    {3,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {12, {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0}},
    {4,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1}},
    {18, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1}},
    {6,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1}},
    {0,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {1,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0}},
    {8,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1}},
    {9,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
    {14, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1}},
    {20, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1}},
    {21, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
    {10, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {16, {1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0}},
};

// The two tables do not hold the same papers: 11 and 13 have a row only here, 18 and 20 only in
// the printer table.
constexpr PaperRow kFaxPaperRows[] = {
    {3,  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
    {12, {1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
    {4,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {11, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {6,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0,  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
    {1,  {1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
    {2,  {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {8,  {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {9,  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
    {14, {1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {13, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
    {10, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {7,  {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {5,  {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {15, {1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
};
// clang-format on

// Plain paper goes everywhere; the special media (types 1 to 3) only through the bypass tray or
// Auto, without duplex and without the second output tray.
constexpr std::array<BYTE, kMediaColumns> kPlainMedia = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// The zeros in columns 3 and 4 shut out the cassettes and the source with code 7, through
// SourceColumn.
constexpr std::array<BYTE, kMediaColumns> kSpecialMedia = {1, 1, 0, 0, 0, 1, 0, 1, 1, 0};

// A paper's place in this table plus one is its booklet index, so reordering would change the
// meaning of stored settings. Indexes 2, 4, 8, 12 and 14 convert to papers but are not listed
// below.
constexpr INT kBookletPapers[] = {3, 12, 4, 11, 6, 0, 1, 2, 8, 9, 14, 13, 18, 19, 20, 21};
// The booklet indexes the Page Layout page lists (printer build; the fax build lists none).
constexpr INT kListedBookletIndexes[] = {1, 3, 13, 5, 6, 7, 9, 10, 11, 15, 16};

}  // namespace

// Answers 0 both for a forbidden combination and for an unknown paper or column, so callers test
// for 1. Paper 12 in column 5 gives 0 in the printer build and 1 in the fax build.
INT GetPaperCapability(INT paper, INT column) {
  if (column < 1 || column > kPaperColumns) return 0;
  const bool fax = FaxBuild();
  // Custom papers share one row; the fax build grants them nothing.
  if (paper > driverrecord::kFirstCustomPaperId - 1) {
    if (fax) return 0;
    paper = kCustomRowCode;
  }
  const auto rows = fax ? std::span<const PaperRow>(kFaxPaperRows) : std::span<const PaperRow>(kPrinterPaperRows);
  for (const PaperRow& row : rows)
    if (row.code == paper) return row.flags[column - 1];
  return 0;
}

// Types 1 to 3 share one row, and any type outside 0 to 3 has no capability.
INT GetMediaCapability(INT type, INT column) {
  if (column < 1 || column > kMediaColumns) return 0;
  if (type == 0) return kPlainMedia[column - 1];
  if (type >= 1 && type <= 3) return kSpecialMedia[column - 1];
  return 0;
}

// Turns a source code into its media column: 6 gives 1, the cassettes 1 to 5 give 3, 7 gives 4.
// Auto and unknown codes give 2.
INT SourceColumn(INT source) {
  if (source == 6) return 1;
  if (source >= 1 && source <= 5) return 3;
  if (source == 7) return 4;
  return 2;
}

INT BookletIndexToPaper(INT index) {
  // Index 0, meaning no booklet, is out of range as well and gives -1.
  if (index < 1 || index > static_cast<INT>(std::size(kBookletPapers))) return -1;
  return kBookletPapers[index - 1];
}

// The inverse of BookletIndexToPaper: paper 18 gives 13. A paper without an index gives 0, which
// the rules read as no booklet.
INT PaperToBookletIndex(INT paper) {
  const auto* found = std::ranges::find(kBookletPapers, paper);
  return found == std::end(kBookletPapers) ? 0 : static_cast<INT>(found - std::begin(kBookletPapers)) + 1;
}

bool IsBookletPaper(INT paper) {
  if (FaxBuild()) return false;
  // Goes through the listed indexes, not the whole table: paper 12 has index 2, which is not
  // listed, so it is refused.
  return std::ranges::any_of(kListedBookletIndexes, [&](INT index) { return BookletIndexToPaper(index) == paper; });
}

// Answers 1 only when the value was already in range. The limits may come in either order: 120
// with limits 100 and 10 becomes 100 and answers 0.
INT ClampToRange(INT* value, INT a, INT b) {
  if (value == nullptr) return 0;
  const INT low = std::min(a, b), high = std::max(a, b);
  if (*value < low) {
    *value = low;
    return 0;
  }
  if (*value > high) {
    *value = high;
    return 0;
  }
  return 1;
}

}  // namespace qx71xpui
