/*
 * Supplies the decisions behind a scan box page without touching a widget: paper sizes offered,
 * column shares, list order, rename text, deletability and the saved resolution choice. For
 * sorting, SortKeyOf turns an entry into a key using the same ListText that gives the cell texts,
 * and ListsBefore then compares two keys. Nothing here keeps state between calls, though
 * UsPaperSizes consults settings outside its arguments.
 */
#include "twain_datasource/box_page_rules.h"

#include <strings.h>

#include "platform/profile.h"
#include "platform/text.h"
#include "twain_datasource/dialog_text.h"
#include "twain_datasource/module_settings.h"

namespace tavds {
namespace {

// Each of the four lists flags exactly one row true, with the same id in the short and long list
// of a pair: 31002 for metric, 31022 for US.
const std::vector<PaperSize> kMetricShort{
    {31002, 826, 1168, true}, {31007, 826, 582, false}, {31008, 826, 1300, false}};
const std::vector<PaperSize> kMetricLong{
    {31000, 1168, 1653, false}, {31001, 1010, 1433, false}, {31002, 826, 1168, true}, {31003, 1168, 826, false},
    {31004, 716, 1010, false},  {31005, 1010, 716, false},  {31006, 582, 826, false}, {31007, 826, 582, false}};
const std::vector<PaperSize> kUsShort{{31022, 850, 1100, true}, {31024, 850, 550, false}, {31021, 850, 1400, false}};
const std::vector<PaperSize> kUsLong{{31020, 1100, 1700, false}, {31021, 850, 1400, false}, {31022, 850, 1100, true},
                                     {31023, 1100, 850, false},  {31024, 850, 550, false},  {31025, 550, 850, false}};

constexpr UINT kTextBw = 30010, kTextColor = 30011;

bool IsSurrogateLead(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

const std::vector<PaperSize>& PaperSizes(bool us, bool longList) {
  if (us) return longList ? kUsLong : kUsShort;
  return longList ? kMetricLong : kMetricShort;
}

bool UsPaperSizes() {
  // The fallback -1 is neither 0 nor 1, so a missing or odd setting leaves the choice to the
  // Windows regional measure, where 1 means US; US also wins if that entry is missing.
  const int type = ReadSettingInt("SizeType", -1);
  if (type == 0 || type == 1) return type == 1;
  return GetPrivateProfileIntA("intl", "iMeasure", 1, "win.ini") == 1;
}

int ColumnPercent(int column, bool color) {
  // Both rows add up to 95, so dropping the colour column shares its 20 among the other three.
  static constexpr int kWithColor[kListColumns] = {26, 35, 14, 20};
  static constexpr int kWithoutColor[kListColumns] = {33, 42, 20, 0};
  if (column < 0 || column >= kListColumns) return 0;
  return color ? kWithColor[column] : kWithoutColor[column];
}

bool ListsBefore(const ListSortKey& a, const ListSortKey& b, int column, bool ascending) {
  // The order descending: sub-folders, then the larger value, then the larger item data.
  int order = 0;
  // Folders are compared before the column is looked at, so they come last ascending and first
  // descending.
  if (a.folder != b.folder) {
    order = a.folder ? 1 : -1;
  } else if (column == kPagesColumn) {
    order = a.pages == b.pages ? 0 : a.pages > b.pages ? 1 : -1;
  } else if (column >= 0 && column < kListColumns) {
    order = ::strcasecmp(a.texts[column].c_str(), b.texts[column].c_str());
  }
  // Item data breaks ties, so equal names keep a fixed order. Identical keys give false in both
  // directions, as a sort's strict ordering requires.
  if (order == 0) order = a.itemData == b.itemData ? 0 : a.itemData > b.itemData ? 1 : -1;
  return ascending ? order < 0 : order > 0;
}

std::string ListText(const ScanBoxDocumentEntry& entry, int column) {
  const bool folder = entry.fileId == 0;
  switch (column) {
    case 0:
      return folder ? entry.folderName : entry.fileName;
    case 1:
      return entry.timestamp;
    case kPagesColumn:
      return folder ? std::string() : std::to_string(entry.pages);
    case 3:
      return ModuleText(entry.imageFormat == 0 ? kTextBw : kTextColor);
    default:
      return {};
  }
}

ListSortKey SortKeyOf(const ScanBoxDocumentEntry& entry) {
  ListSortKey key;
  key.folder = entry.fileId == 0;
  for (int column = 0; column < kListColumns; ++column) key.texts[column] = ListText(entry, column);
  // Pages are kept as a number because as text "10" would sort before "9".
  key.pages = entry.pages;
  key.itemData = key.folder ? entry.folderId : entry.fileId;
  return key;
}

std::string RenameText(std::u16string_view typed) {
  std::string name;
  for (std::size_t i = 0; i < typed.size();) {
    // A surrogate pair is converted as one character, since half of it has no ANSI form; a lead
    // unit at the very end is tried alone.
    const std::size_t length = IsSurrogateLead(typed[i]) && i + 1 < typed.size() ? 2 : 1;
    bool replaced = false;
    const std::string character = platform::WideToAnsi(typed.substr(i, length), CP_ACP, &replaced);
    // Cuts rather than skips: if the code page lacks the second of three characters, only the
    // first is returned.
    if (replaced || character.empty()) break;
    name += character;
    i += length;
  }
  return name;
}

bool CanDeleteAll(const std::vector<const ScanBoxDocumentEntry*>& items) {
  if (items.empty()) return false;
  for (const ScanBoxDocumentEntry* item : items)
    if (!item || item->fileId == 0 || !(item->attribute & kEntryDeletable)) return false;
  return true;
}

// Without conversion the resolution is ignored. With it, only exactly 200 and 300 have their own
// choice; 250 or 600 gives kResolution400.
DWORD SavedResolutionChoice(bool conversion, float xResolution) {
  if (!conversion) return kResolutionNoChange;
  if (xResolution == 200) return kResolution200;
  if (xResolution == 300) return kResolution300;
  return kResolution400;
}

}  // namespace tavds
