/*
 * Picking the current column again flips its direction, and picking -1 resets the column left to
 * ascending; out-of-range numbers change nothing.
 */
#include "telesend/address_list_sort.h"

namespace telesend {

void AddressListSort::SetSortColumn(int column) {
  if (column < -1 || column >= kAddressListColumns) return;
  if (sortColumn_ != -1 && column == sortColumn_) descending_[sortColumn_] = !descending_[sortColumn_];
  if (sortColumn_ != -1 && column == -1) descending_[sortColumn_] = false;
  sortColumn_ = column;
}

}  // namespace telesend
