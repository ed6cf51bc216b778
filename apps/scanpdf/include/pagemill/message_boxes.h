#pragma once

// Pagemill's message boxes: texts by number (the three-source rule of pagemill/localisation.h),
// owned by a dialog, shown through `MessageBoxW` (platform/message_box_window.h): tests answer
// them through the platform's one message box hook (platform/message_box.h).
#include <string>

#include "platform/message_box.h"
#include "platform/types.h"

class QWidget;

namespace pagemill {

// The text of `id`, empty when found nowhere.
std::u16string Text(UINT id);

// The box's answer; without a QApplication, the answer of a box nobody sees.
int ShowMessage(QWidget* owner, const std::u16string& text, const std::u16string& caption, UINT type);
// An error box (stop icon) with texts by number.
void ShowError(QWidget* owner, UINT textId, UINT captionId);

}  // namespace pagemill
