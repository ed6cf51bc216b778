#pragma once

// The setting rules' operations on a page's Qt widgets (target qx71xpui_rule_widgets): a control is
// found on its page by its id (its objectName the decimal id, or IDOK and IDCANCEL).
#include "platform/types.h"
#include "qx71xpui/setting_rules.h"
#include "qx71xpui/setting_rules_tooltips.h"

class QLineEdit;
class QWidget;

namespace qx71xpui {

// Gives the row's control its tip, replacing an earlier one; a group box shows it only over its
// top 8 pixels. False when the page has no such control.
bool AddControlTooltip(QWidget* page, const TooltipRow& row);

// The installed-option rule of a click on check box `control` of the page, with the box's state.
void ApplyOptionClick(QWidget* page, INT control, RuleRecord record);

// The decimal edit operations (qx71xpui/setting_rules_decimal.h) on a line edit.
void SetDecimalText(QLineEdit* edit, INT value, INT decimals);
BOOL ReadDecimalEdit(QLineEdit* edit, INT* out, INT decimals);
BOOL CheckDecimalEdit(QLineEdit* edit);

}  // namespace qx71xpui
