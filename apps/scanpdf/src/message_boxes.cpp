/*
 * Looks up texts by id and shows them in message boxes; an id without a text becomes an empty
 * string, so the box still appears with that part blank.
 */
#include "pagemill/message_boxes.h"

#include <QWidget>

#include "pagemill/localisation.h"
#include "platform/message_box_window.h"

namespace pagemill {

std::u16string Text(UINT id) { return LoadText(id).value_or(std::u16string()); }

int ShowMessage(QWidget* owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void ShowError(QWidget* owner, UINT textId, UINT captionId) {
  ShowMessage(owner, Text(textId), Text(captionId), MB_ICONERROR);
}

}  // namespace pagemill
