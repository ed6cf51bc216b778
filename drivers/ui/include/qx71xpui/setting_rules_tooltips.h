#pragma once

// The balloon tips of the pages and dialogs: per page, rows of a control id and the UI text id
// of its tip. A page registers each row's control with its text when it initialises; the tip
// shows whether the control is enabled or not, pops up after 1500 ms, stays 7500 ms, reshows
// after 500 ms and wraps at 300 pixels.
#include <span>
#include <string>

#include "platform/types.h"

class QWidget;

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

// Gives the control of the row (its objectName the decimal id, or IDOK and IDCANCEL) on `page` the
// row's tip, replacing an earlier one; a group box shows it only over its top 8 pixels. False when
// the page has no such control. In the widget target qx71xpui_tooltips.
bool AddControlTooltip(QWidget* page, const TooltipRow& row);

inline constexpr int kTooltipMaxWidth = 300;
inline constexpr int kTooltipAutoPopMs = 7500;
inline constexpr int kTooltipInitialMs = 1500;
inline constexpr int kTooltipReshowMs = 500;

}  // namespace qx71xpui
