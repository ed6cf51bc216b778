#pragma once

// The scan box page's rules apart from its widgets: the fixed paper size lists, the document
// list's column widths and sort order, the names a rename sends, the entries a delete takes, and
// the resolution choice that Save stores.
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "twain_datasource/scan_box.h"

namespace tavds {

// A fixed paper size: its text's string id, width and height in hundredths of an inch.
struct PaperSize {
  UINT textId;
  int width;
  int height;
  bool isDefault;
};

// The size list of a family (US or metric) and length (TWAIN/Size not 0: the long list).
const std::vector<PaperSize>& PaperSizes(bool us, bool longList);
// The family of TWAIN/SizeType: 0 metric, 1 US; any other value follows the user's regional
// measurement (profile "intl", "iMeasure", default 1: US).
bool UsPaperSizes();

// The document list's columns: file name, time stamp, pages, image format.
inline constexpr int kListColumns = 4;
inline constexpr int kPagesColumn = 2;
// A column's width in percent of the list's width; the image format column has none without
// "Color".
int ColumnPercent(int column, bool color);

// What the list sorts by: sub-folders and documents apart (by their icon), then the column's
// text (the pages column as a number), then the item data (file or folder id).
struct ListSortKey {
  bool folder = false;
  std::string texts[kListColumns];
  DWORD pages = 0;
  DWORD itemData = 0;
};
// Whether `a` comes before `b`. Descending, sub-folders come first and the column runs from the
// largest down; ascending reverses the whole order, sub-folders last, as a sorted column in a
// file window does.
bool ListsBefore(const ListSortKey& a, const ListSortKey& b, int column, bool ascending);
ListSortKey SortKeyOf(const ScanBoxDocumentEntry& entry);
// The texts the list shows of an entry: name (folder name of a sub-folder), time stamp, pages
// (empty for a sub-folder), image format (30010 "B/W" for 0, 30011 "Color" otherwise).
std::string ListText(const ScanBoxDocumentEntry& entry, int column);

// Names a label edit takes: at most 16 characters, and a rename sends the name cut at its first
// character that the ANSI code page cannot hold.
inline constexpr int kBoxNameLimit = 16;
std::string RenameText(std::u16string_view typed);

// Whether Delete applies to the items: at least one, each a document whose attribute has 0x02.
bool CanDeleteAll(const std::vector<const ScanBoxDocumentEntry*>& items);

// The resolution choice that Save stores, from the current resolution: 1024 without conversion,
// else 1025 for 200 dpi, 1026 for 300 dpi and 1027 for any other X resolution.
DWORD SavedResolutionChoice(bool conversion, float xResolution);

}  // namespace tavds
