/*
 * Shows address entries as rows of a tree widget and reads them back, with a key filter for a fax
 * number box below. The array kinds_ links both directions: it holds the field number of each
 * column, so filling, reading back and replacing an ID look columns up by field and not by
 * position. Columns therefore have to be added before the rows. Sorting is split in two: sort_
 * holds column and direction, and the rows move only when SortItems runs.
 */
#include "address_list.h"

#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <string_view>
#include <QStyle>
#include <algorithm>

namespace telesend {

// The collator is built on the first call and reused, so it keeps the locale that was the default
// at that moment.
int CompareAddressText(const QString& a, const QString& b) {
  static const QCollator collator = [] {
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator.compare(a, b);
}

namespace {

// An unbound column carries kind -1, which ends in the default branch and gives empty text.
std::u16string Field(const __TAG_AI__& entry, int kind) {
  switch (kind) {
    case kFieldCompany:
      return entry.Company;
    case kFieldName:
      return entry.Name;
    case kFieldFax:
      return entry.FAX;
    case kFieldMail:
      return entry.EMail;
    case kFieldId:
      return entry.ID;
    case kFieldCompanyKana:
      return entry.CompanyKana;
    case kFieldNameKana:
      return entry.NameKana;
    default:
      return {};
  }
}

}  // namespace

CAt::CAt(QWidget* parent) : QTreeWidget(parent) {
  // -1 matches no AddressField, while 0 would make every unused slot look like a company column to
  // the searches in kinds_.
  kinds_.fill(-1);
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setColumnCount(0);
  header()->setSectionsClickable(true);
  header()->setStretchLastSection(false);
  connect(header(), &QHeaderView::sectionClicked, this, &CAt::OnLvnColumnclick);
}

// Call it before AddItemList: rows that already exist get no text for a column added later. A call
// beyond the limit is ignored.
void CAt::InsertFieldColumn(const QString& heading, int width, AddressField kind) {
  const int column = columnCount();
  if (column >= kAddressListColumns) return;
  setColumnCount(column + 1);
  headerItem()->setText(column, heading);
  // A shown column's heading is shown whole, beside a sort arrow, whatever the font.
  const QStyle& style = *header()->style();
  const int margin = style.pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
  const int need = header()->fontMetrics().horizontalAdvance(heading) + 3 * margin +
                   style.pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header());
  // With a heading 40 pixels wide, a margin of 4 and an arrow of 10, need is 62: a requested 50
  // grows to 62 and a requested 80 stays. Zero skips this minimum and means hidden.
  setColumnWidth(column, width == 0 ? 0 : std::max(width, need));
  // A hidden column still stores its text, so a field such as the ID can travel with the row and
  // be read back by GetAddressItem.
  if (width == 0) setColumnHidden(column, true);
  kinds_[column] = kind;
}

bool CAt::AddItemList(const CAIList& list) {
  if (list.empty()) return false;
  for (const __TAG_AI__& entry : list) {
    // Passing the tree as parent appends the item as the last row and gives the tree ownership.
    auto* item = new QTreeWidgetItem(this);
    for (int column = 0; column < columnCount(); ++column)
      item->setText(column, QString::fromStdU16String(Field(entry, kinds_[column])));
  }
  return true;
}

// A row out of range, or a field that no column shows, gives empty strings and no error.
__TAG_AI__ CAt::GetAddressItem(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  const auto text = [&](int kind) {
    const auto column = std::find(kinds_.begin(), kinds_.end(), kind);
    if (item == nullptr || column == kinds_.end()) return std::u16string();
    return item->text(static_cast<int>(column - kinds_.begin())).toStdU16String();
  };
  // The order here must follow the order of the entry's members. All are strings, so a swapped
  // pair would still compile.
  return {text(kFieldId),       text(kFieldCompany), text(kFieldCompanyKana), text(kFieldName),
          text(kFieldNameKana), text(kFieldFax),     text(kFieldMail)};
}

// An empty result is ambiguous: the row may have had an empty ID, or there was no such row or
// column. The rows are not sorted again afterwards.
std::u16string CAt::ReplaceItemId(int row, const std::u16string& id) {
  const auto column = std::find(kinds_.begin(), kinds_.end(), int{kFieldId});
  QTreeWidgetItem* item = topLevelItem(row);
  if (item == nullptr || column == kinds_.end()) return {};
  const int c = static_cast<int>(column - kinds_.begin());
  const std::u16string old = item->text(c).toStdU16String();
  item->setText(c, QString::fromStdU16String(id));
  return old;
}

// Choosing the current column again flips its direction. The arrow is therefore set from sort_ and
// not from the argument, which sort_ may have refused.
void CAt::SetSortColumn(int column) {
  sort_.SetSortColumn(column);
  header()->setSortIndicatorShown(sort_.SortColumn() != -1);
  if (sort_.SortColumn() != -1)
    header()->setSortIndicator(sort_.SortColumn(),
                               sort_.Descending(sort_.SortColumn()) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Without a key column all rows count as equal. The text comes from KeyColumn, the direction from
// SortColumn.
int CAt::CompareItems(int a, int b) const {
  const int key = sort_.KeyColumn();
  if (key < 0) return 0;
  const QString ta = topLevelItem(a)->text(key), tb = topLevelItem(b)->text(key);
  return sort_.Descending(sort_.SortColumn()) ? CompareAddressText(tb, ta) : CompareAddressText(ta, tb);
}

// Rows C, A, B give the order 1, 2, 0. The items are taken out as B, A, C, reversed to C, A, B,
// and added back as A, B, C. CompareItems looks rows up by number, so sorting has to finish before
// the first item is taken.
void CAt::SortItems() {
  const int rows = topLevelItemCount();
  if (rows == 0 || sort_.KeyColumn() < 0) return;
  // The keys are read before any row moves.
  std::vector<int> order(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) order[static_cast<std::size_t>(i)] = i;
  // Stable, so rows with equal keys keep the order of an earlier sort by another column.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return CompareItems(a, b) < 0; });
  std::vector<QTreeWidgetItem*> items;
  // Taking from the end keeps the remaining row numbers valid. The tree gives up ownership here,
  // and each item must be added back below.
  for (int i = rows - 1; i >= 0; --i) items.push_back(takeTopLevelItem(i));
  std::reverse(items.begin(), items.end());
  for (const int i : order) addTopLevelItem(items[static_cast<std::size_t>(i)]);
}

void CAt::OnLvnColumnclick(int column) {
  SetSortColumn(column);
  SortItems();
}

CAdrEdit::CAdrEdit(QWidget* parent) : QLineEdit(parent) {
  // textEdited reports only edits by the user, so the setText inside does not call this handler
  // again. setText moves the cursor to the end; restoring it lets the user type in the middle of
  // the number.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text == text.toUpper()) return;
    const int cursor = cursorPosition();
    setText(text.toUpper());
    setCursorPosition(cursor);
  });
}

bool CAdrEdit::AcceptsCharacter(char16_t c) {
  return std::u16string_view(u"\b\t!#*-./0123456789DFNPSTXdfnpstx").find(c) != std::u16string_view::npos;
}

void CAdrEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Keys without a character (arrows, delete, home) keep their editing.
  if (text.isEmpty() || (text.size() == 1 && AcceptsCharacter(text[0].unicode()))) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  // Ignoring the event lets Qt offer the key to the parent widget, so Enter and Escape, whose text
  // is a control character, can still reach a dialog.
  event->ignore();
}

}  // namespace telesend
