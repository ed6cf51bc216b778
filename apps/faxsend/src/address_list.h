#pragma once

// CAt: a list of address entries in report form, each column bound to a field of the entry, so
// rows are filled from and read back into entries whatever the column order. A click on a column
// header sorts by it (locale-aware, case ignored) with an arrow showing the direction.
#include <QLineEdit>
#include <QTreeWidget>
#include <array>

#include "telesend/address_entry.h"
#include "telesend/address_list_sort.h"

namespace telesend {

// The field a column shows.
enum AddressField { kFieldCompany = 0, kFieldName, kFieldFax, kFieldMail, kFieldId, kFieldCompanyKana, kFieldNameKana };

class CAt : public QTreeWidget {
 public:
  explicit CAt(QWidget* parent);

  // Appends a column (at most seven) showing field `kind`.
  void InsertFieldColumn(const QString& heading, int width, AddressField kind);
  // Appends a row per entry; false when `list` is empty.
  bool AddItemList(const CAIList& list);
  __TAG_AI__ GetAddressItem(int row) const;
  // Writes `id` into the row's ID column; the ID it held (empty, nothing changed, without one).
  std::u16string ReplaceItemId(int row, const std::u16string& id);
  void SetSortColumn(int column);
  void SortItems();
  void OnLvnColumnclick(int column);
  // <0, 0, >0 as row `a` sorts before, with or after row `b`.
  int CompareItems(int a, int b) const;

  int ItemCount() const { return topLevelItemCount(); }
  const AddressListSort& Sort() const { return sort_; }

 private:
  std::array<int, kAddressListColumns> kinds_;
  AddressListSort sort_;
};

// CAdrEdit: the box of a fax number typed by hand. Typed characters other than backspace, tab,
// "!#*-./", digits and "DFNPSTXdfnpstx" are dropped (control characters too, so the clipboard
// shortcuts do nothing here); letters show in upper case.
class CAdrEdit : public QLineEdit {
 public:
  explicit CAdrEdit(QWidget* parent);
  static bool AcceptsCharacter(char16_t c);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The locale-aware compare with case ignored.
int CompareAddressText(const QString& a, const QString& b);

}  // namespace telesend
