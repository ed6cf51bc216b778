#pragma once

// The localized texts of the menus: each command's menu text id and the popup titles in menu
// order, and a dialog label's text by its enabled state.
#include <string>

#include "platform/types.h"

class QWidget;

namespace leafwright {

inline constexpr UINT kMenuItemPopup = 0x10;  // MF_POPUP
inline constexpr int kPopupTitleCount = 14;

// The localized text of a string id, as wide text.
std::u16string LocalizedText(int id);

// The menu text id of a command; 0 for a command without one.
int MenuTextId(UINT commandId);

// The text of a menu item: its command's menu text, or for a popup item the next popup title in
// menu order (empty once all titles were given); empty when neither applies.
std::u16string MenuItemText(UINT commandId, UINT flags);
// Starts the popup titles again from the first.
void ResetPopupTitles();

// The text of the dialog control named `controlId`: the localized text of `textId` (kept when
// that is empty; with id 0 the control's own text), every "&" removed while the control is
// disabled. Nothing happens without the control.
void SetItemLabel(QWidget* dialog, int controlId, bool enabled, int textId);

}  // namespace leafwright
