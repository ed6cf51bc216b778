#pragma once

// The balloon tips of the pages and dialogs: per page, rows of a control id and the UI text id
// of its tip. A page registers each row's control with its text when it initialises; the tip
// shows whether the control is enabled or not, pops up after 1500 ms, stays 7500 ms, reshows
// after 500 ms and wraps at 300 pixels.
#include <span>
#include <string>

#include "platform/types.h"

namespace qx71xpui {

struct TooltipRow {
  INT control;
  UINT textId;
};

enum class TooltipPage {
  PrintQuality,
  Destination,
  DeviceOptions,
  ExtendedFunctions,
  AdvancedOptions,
  CoverSheet,
  Other
};

std::span<const TooltipRow> TooltipRows(TooltipPage page);

// The row's UI text, at most 1023 characters.
std::u16string TooltipText(const TooltipRow& row);

inline constexpr int kTooltipMaxWidth = 300;
inline constexpr int kTooltipAutoPopMs = 7500;
inline constexpr int kTooltipInitialMs = 1500;
inline constexpr int kTooltipReshowMs = 500;

}  // namespace qx71xpui
