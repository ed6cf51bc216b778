#pragma once

// The selection lists of the pages' combo boxes: each item's text id and the value it stands for,
// by the combo box's control id, in the selected build's form. The paper lists (1107, 1118) are
// the working paper table's.
#include <span>

#include "platform/types.h"

namespace qx71xpui {

struct ListItem {
  UINT textId;
  INT value;
};

inline constexpr int kPaperList = 1107;
inline constexpr int kCoverPaperList = 1118;
inline constexpr int kPaperSourceList = 1122;
inline constexpr int kPaperTypeList = 1124;
inline constexpr int kCombineList = 1154;
inline constexpr int kBookletList = 1163;
inline constexpr int kBindingList = 1165;
inline constexpr int kResolutionList = 1206;
inline constexpr int kOutputTrayList = 1252;
inline constexpr int kFinisherTrayList = 1273;
inline constexpr int kStapleList = 1263;
inline constexpr int kPunchList = 1267;

// The list of a combo box; empty for any other control (and for the booklet list of the fax build).
std::span<const ListItem> SelectionList(int controlId);
// The position of `value` in the control's list; for the paper lists the custom papers follow the
// fixed ones. 0 when absent.
int ListIndexOfValue(int controlId, INT value);

}  // namespace qx71xpui
