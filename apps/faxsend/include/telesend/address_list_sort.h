#pragma once

// The sort state of an address list (CAt): the sort column (-1 none) and each column's direction.
// A click on another column sorts it in the direction it had when it was last the sort column
// (ascending the first time); a click on the sort column reverses it; -1 makes the former sort
// column ascending again.
#include <array>

namespace telesend {

inline constexpr int kAddressListColumns = 7;

class AddressListSort {
 public:
  void SetSortColumn(int column);
  int SortColumn() const { return sortColumn_; }
  bool Descending(int column) const { return column >= 0 && column < kAddressListColumns && descending_[column]; }
  // The column whose texts order the rows: column 0 sorts by column 5, column 1 by column 6.
  int KeyColumn() const { return sortColumn_ == 0 ? 5 : sortColumn_ == 1 ? 6 : sortColumn_; }

 private:
  int sortColumn_ = -1;
  std::array<bool, kAddressListColumns> descending_{};
};

}  // namespace telesend
