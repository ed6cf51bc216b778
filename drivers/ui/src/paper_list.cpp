/*
 * Supplies the build's paper table and the lookups on it. In the printer build this is a shared
 * working table that LoadCustomPapers rebuilds: fixed papers first, then the accepted custom
 * papers, then a user-defined size if one was asked for. The index lookups and FitZoom go through
 * CurrentPapers. A rebuild can move the records, so spans and indexes taken earlier must not be
 * kept across it.
 */
#include "paper_list.h"

#include <algorithm>
#include <cstring>

#include "build_column.h"
#include "driverrecord/custom_paper_file.h"
#include "driverrecord/settings.h"
#include "platform/text.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

using driverrecord::PaperTable;

const PaperTable* BaseOfCode(INT code) {
  for (const PaperTable& paper : BaseTable())
    if (paper.Code == code) return &paper;
  return nullptr;
}

SHORT Clamp(INT value, INT low, INT high) { return static_cast<SHORT>(std::clamp(value, low, high)); }

// Converts to hundredths of an inch and rounds down to a multiple of 8. A width of 2100 gives 826,
// then 824.
SHORT DownToEight(INT tenthsMm) { return static_cast<SHORT>(tenthsMm * 100 / 254 / 8 * 8); }

// A working record of width and length in tenths of a millimetre, on the A4, B4 or A3 record.
PaperTable CustomRecord(SHORT id, INT storedWidth, SHORT width, SHORT length) {
  const PaperTable* base = BaseOfCode(driverrecord::kA4PaperCode);
  if (storedWidth > base->Portrait.WidthMm) base = BaseOfCode(8);
  if (storedWidth > base->Portrait.WidthMm) base = BaseOfCode(6);
  // Fields not overwritten below keep the values of the chosen base record.
  PaperTable record = *base;
  record.Code = record.DevmodeSize = id;
  record.FirstGroup = 0;
  const SHORT w = DownToEight(width), l = DownToEight(length);
  record.Portrait = {width, length, w, l, -1, -1, 18, 18, 0};
  // Landscape swaps both pairs of sizes.
  record.Landscape = {length, width, l, w, -1, -1, 18, 18, 1};
  return record;
}

}  // namespace

std::span<const PaperTable> BaseTable() {
  if (FaxBuild()) return driverrecord::kFaxPaperTable;
  return driverrecord::kMasterPaperTable;
}

bool IsBasePaperCode(INT code) { return BaseOfCode(code) != nullptr; }

bool IsBaseWindowsCode(INT dmPaperSize) {
  return std::ranges::any_of(BaseTable(), [&](const PaperTable& p) { return p.DevmodeSize == dmPaperSize; });
}

std::span<const PaperTable> CurrentPapers() {
  if (FaxBuild()) return driverrecord::kFaxPaperTable;
  auto& papers = WorkingPapers();
  // Filled on first use, so lookups made before LoadCustomPapers still find the fixed papers.
  if (papers.empty())
    papers.assign(driverrecord::kMasterPaperTable, driverrecord::kMasterPaperTable + kFixedPrinterPapers);
  return papers;
}

int DefaultPaperIndex(bool usMeasure) {
  const INT code = usMeasure ? driverrecord::kLetterPaperCode : driverrecord::kA4PaperCode;
  const auto papers = CurrentPapers();
  for (std::size_t i = 0; i < papers.size(); ++i)
    if (papers[i].Code == code) return static_cast<int>(i);
  return 0;
}

int FindPaperIndex(INT code, bool usMeasure) {
  const auto papers = CurrentPapers();
  for (std::size_t i = 0; i < papers.size(); ++i)
    if (papers[i].Code == code) return static_cast<int>(i);
  // The index is tested before it is decremented, which lets the unsigned loop include 0 and stop.
  // The default below is reached only when there is no Letter record, so with `usMeasure` set it
  // comes out as 0.
  for (std::size_t i = papers.size(); i-- > 0;)
    if (papers[i].Code == driverrecord::kLetterPaperCode) return static_cast<int>(i);
  return DefaultPaperIndex(usMeasure);
}

INT FitZoom(INT paper, INT target) {
  if (paper == -1 || target == -1) return 1000;
  const PaperTable *from = nullptr, *to = nullptr;
  for (const PaperTable& record : CurrentPapers()) {
    if (from == nullptr && record.Code == paper) from = &record;
    if (to == nullptr && record.Code == target) to = &record;
  }
  if (from == nullptr || to == nullptr || from->Portrait.WidthMm <= 0 || from->Portrait.HeightMm <= 0) return 1000;
  // The smaller ratio is taken so that both dimensions fit. From 2100 by 2970 onto 1480 by 2100,
  // height gives 707 and width 704, so the result is 704.
  return std::min(to->Portrait.HeightMm * 1000 / from->Portrait.HeightMm,
                  to->Portrait.WidthMm * 1000 / from->Portrait.WidthMm);
}

std::optional<std::filesystem::path> CustomPaperFileOf(HANDLE printer, const std::u16string& driverName) {
  const auto settings = driverrecord::ReadSettingsValue(printer);
  if (!settings) return std::nullopt;
  const auto path = driverrecord::CustomPaperFilePath(driverName, *settings);
  if (!path) return std::nullopt;
  return path;
}

void LoadCustomPapers(const std::u16string& driverName, HANDLE printer, driverrecord::PrinterData& record) {
  auto& papers = WorkingPapers();
  papers.assign(driverrecord::kMasterPaperTable, driverrecord::kMasterPaperTable + kFixedPrinterPapers);
  record.PaperSettings.CustomPaperCount = 0;
  CustomPaperList& list = CustomPapers();
  // The list is emptied before the file is looked for, so a queue without one ends up with no
  // custom papers. In the other cases the existing list is used.
  if (printer != nullptr && !list.fromDevmode) {
    list.entries = {};
    list.count = 0;
    if (const auto file = CustomPaperFileOf(printer, driverName)) {
      const auto stored = driverrecord::ReadCustomPapers(*file);
      for (const auto& entry : stored) list.entries[list.count++] = entry;
    }
  }
  // Only the ids a DEVMODE may count enter: the list is compacted to them.
  driverrecord::CustomPaperEntry kept[driverrecord::kCustomPaperSlots]{};
  INT keptCount = 0;
  // The first entry with Id 0 ends the list.
  for (INT i = 0; i < driverrecord::kCustomPaperSlots && list.entries[i].Id != 0; ++i) {
    const auto& entry = list.entries[i];
    if (entry.Id < driverrecord::kFirstCustomPaperId || entry.Id > driverrecord::kLastCustomPaperId) continue;
    kept[keptCount++] = entry;
    SHORT width = static_cast<SHORT>(entry.Width), length = static_cast<SHORT>(entry.Length);
    if (entry.Metric != 0) {
      // A non-zero Metric makes the stored size count as hundredths of an inch, converted with
      // rounding and then limited: 850 gives 2159. With zero, the size is taken as stored, without
      // limits.
      width = Clamp((entry.Width * 254 + 50) / 100, 900, 2970);
      length = Clamp((entry.Length * 254 + 50) / 100, 1400, 4200);
    }
    papers.push_back(CustomRecord(static_cast<SHORT>(entry.Id), entry.Width, width, length));
  }
  // All slots are copied, the zero ones too, so no old entry survives behind the kept ones.
  std::copy(std::begin(kept), std::end(kept), list.entries.begin());
  list.count = keptCount;
  record.PaperSettings.CustomPaperCount = keptCount;
  const LastPaper& last = LastSeenPaper();
  if (last.code == kUserDefinedSize)
    papers.push_back(
        CustomRecord(kUserDefinedSize, last.width, Clamp(last.width, 900, 2970), Clamp(last.length, 1400, 4200)));
  // With no custom paper kept, the record's CustomPaperTotal and CustomPapers are left as they
  // were.
  if (keptCount > 0) {
    record.CustomPaperTotal = keptCount;
    std::copy(list.entries.begin(), list.entries.end(), record.CustomPapers);
  }
}

}  // namespace qx71xpui
