#pragma once

// Pagemill's message boxes: texts by number (the three-source rule of pagemill/localisation.h),
// owned by a dialog, shown through the platform's one message box hook (platform/message_box.h).
// The program installs the hook that shows them as Qt boxes; tests install their own and answer.
#include <string>

#include "platform/message_box.h"
#include "platform/types.h"

class QWidget;

namespace pagemill {

inline constexpr UINT MB_OKCANCEL = 0x00000001;

// The text of `id`, empty when found nowhere.
std::u16string Text(UINT id);

// The box's answer; without a hook, the answer of a box nobody sees.
int ShowMessage(QWidget* owner, const std::u16string& text, const std::u16string& caption, UINT type);
// An error box (stop icon) with texts by number.
void ShowError(QWidget* owner, UINT textId, UINT captionId);

// Installs the hook that shows every box as a modal Qt message box on the GUI thread.
void InstallQtMessageBoxes();

}  // namespace pagemill
