/*
 * Builds the list of papers a PDEV can use and translates between DEVMODE values, stored indexes
 * and the driver's own codes. The fixed papers are laid out at compile time and copied first, so
 * their indexes stay the same whatever custom papers follow. Lookups take the first match and
 * answer -1 when there is none, so callers test before they subscript. FaxBuild selects the paper
 * set and the resolution rows, so an index has meaning only within its build. No function here
 * keeps state between calls.
 */
#include "paper_table.h"

#include <algorithm>
#include <array>

#include "build_column.h"
#include "driverrecord/paper_table.h"
#include "driverrecord/settings.h"
#include "fax_paper_table.h"

namespace qx71xpgd {

namespace {

// The printer build's fixed papers: the master table without its custom size record.
constexpr std::array<Paper, kBuiltInPapers> BuiltInPapers() {
  std::array<Paper, kBuiltInPapers> papers{};
  // Keeps the master table's order, which fixes the index of each built-in paper.
  std::size_t n = 0;
  for (const driverrecord::PaperTable& record : driverrecord::kMasterPaperTable)
    if (record.Code != driverrecord::kCustomSizePaperCode)
      papers[n++] = Paper{record.Code,
                          record.DevmodeSize,
                          record.Portrait.WidthMm,
                          record.Portrait.HeightMm,
                          record.Portrait.Rotate,
                          record.Landscape.Rotate};
  return papers;
}
constexpr std::array<Paper, kBuiltInPapers> kBuiltIn = BuiltInPapers();
// Exactly one master record is left out, so the array is filled to its end; a master table that
// grows alone stops the build.
static_assert(driverrecord::kMasterPapers == kBuiltInPapers + 1);

struct FormName {
  SHORT devmodeSize;
  std::u16string_view name;
};

// The forms list names the papers of the table; Folio has no name of its own in it.
constexpr FormName kFormNames[] = {
    {1, u"Letter (8.5 x 11in)"}, {6, u"Half Letter (5.5 x 8.5in)"},
    {5, u"Legal(8.5 x 14in)"},   {8, u"A3(297×420mm)"},
    {9, u"A4(210 x 297mm)"},     {11, u"A5(148 x 210mm)"},
    {12, u"B4(257×364mm)"},      {13, u"B5(182×257mm)"},
    {119, u"8K(270 x 390mm)"},   {120, u"16K(195 x 270mm)"},
    {60, u"F4(210 x 330mm)"},    {43, u"Postcard (100 x 148mm)"},
};

// The search result is dereferenced untested, so the code must be one of the built-in papers.
const Paper& BuiltInOfCode(SHORT code) {
  return *std::find_if(std::begin(kBuiltIn), std::end(kBuiltIn), [&](const Paper& p) { return p.Code == code; });
}

}  // namespace

Paper CustomPaper(const driverrecord::CustomPaperEntry& entry) {
  // Inch units are converted; either way the size stays within the papers the device takes, so
  // a size from outside never makes an unbounded page bitmap.
  long long width = entry.Width, length = entry.Length;
  // Hundredths of an inch become tenths of a millimetre, rounded: 850 gives 215950 / 100 = 2159.
  // The long long type keeps the product from overflowing.
  if (entry.Metric != 0) {
    width = (width * 254 + 50) / 100;
    length = (length * 254 + 50) / 100;
  }
  // Limits of 90 to 297 mm by 140 to 420 mm, which also make the later casts to SHORT fit.
  width = std::clamp<long long>(width, 900, 2970);
  length = std::clamp<long long>(length, 1400, 4200);
  const Paper& a4 = BuiltInOfCode(0);
  const Paper& b4 = BuiltInOfCode(8);
  const Paper& a3 = BuiltInOfCode(6);
  Paper paper = a4.Width < width ? (b4.Width < width ? a3 : b4) : a4;
  // The id serves as both code and paper size, so both lookups find the custom paper.
  paper.Code = static_cast<SHORT>(entry.Id);
  paper.DevmodeSize = static_cast<SHORT>(entry.Id);
  paper.Width = static_cast<SHORT>(width);
  paper.Length = static_cast<SHORT>(length);
  paper.RotatePortrait = 0;
  paper.RotateLandscape = 1;
  return paper;
}

int BuiltInPaperCount() { return FaxBuild() ? kFaxPapers : kBuiltInPapers; }

int BuildPaperTable(std::span<const driverrecord::CustomPaperEntry> custom, Paper (&table)[kMaxPapers]) {
  if (FaxBuild()) return BuildFaxPaperTable(table);
  std::copy(kBuiltIn.begin(), kBuiltIn.end(), table);
  int count = kBuiltInPapers;
  for (const auto& entry : custom) {
    // An entry with id 0 ends the list even if others follow. At most 13 + 50 = 63 papers result,
    // within the 64 the table holds.
    if (entry.Id == 0 || count == kBuiltInPapers + driverrecord::kCustomPaperSlots) break;
    table[count++] = CustomPaper(entry);
  }
  return count;
}

int PaperIndexOfSize(std::span<const Paper> table, SHORT devmodeSize) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].DevmodeSize == devmodeSize) return static_cast<int>(i);
  return -1;
}

int PaperIndexOfCode(std::span<const Paper> table, INT code) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].Code == code) return static_cast<int>(i);
  return -1;
}

int MeasureDefaultIndex(std::span<const Paper> table, bool usMeasure) {
  return PaperIndexOfCode(table, usMeasure ? driverrecord::kLetterPaperCode : driverrecord::kA4PaperCode);
}

std::u16string_view BuiltInFormName(SHORT devmodeSize) {
  for (const auto& form : kFormNames)
    if (form.devmodeSize == devmodeSize) return form.name;
  return {};
}

// Bins 2 and 3 change places: 2 gives index 3 and 3 gives index 2. Unlisted bins become 0,
// automatic.
INT SourceIndexOfBin(SHORT bin) {
  switch (bin) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 2;
    case 4:
      return 6;
    case 11:
      return 7;
    case 257:
      return 4;
    case 258:
      return 5;
    default:
      return 0;
  }
}

INT TrayOfBin(SHORT bin) {
  // The tray code is the source index (automatic 0 ... large capacity 7).
  return SourceIndexOfBin(bin);
}

SHORT ResolutionOfQuality(SHORT quality) {
  // Other negative qualities take the last branch: -4 (high) gives 200 here but 600 in the printer
  // build.
  if (FaxBuild()) return quality == 400 || quality == -2 ? 400 : quality == 600 || quality == -3 ? 600 : 200;
  return quality == 300 || quality == -2 ? 300 : 600;
}

LONG ResolutionOfIndex(INT index) {
  if (FaxBuild()) return index == 1 ? 400 : index == 2 ? 600 : 200;
  return index == 0 ? 300 : 600;
}

// Undoes ResolutionOfIndex for the table's rows. Unlisted values fall to 600 dpi in the printer
// build and 200 in the fax build.
INT IndexOfResolution(LONG dpi) {
  if (FaxBuild()) return dpi == 400 ? 1 : dpi == 600 ? 2 : 0;
  return dpi == 300 ? 0 : 1;
}

// A stored index of 5 becomes 1 for the printer and 0 for the fax.
INT ResolutionIndexOfRecord(INT index) {
  if (FaxBuild()) return index >= 0 && index <= 2 ? index : 0;
  return index == 0 ? 0 : 1;
}

}  // namespace qx71xpgd
