#pragma once

// Small helpers of Pagemill's dialogs: controls named by their numbers, texts by number,
// number-only fields.
#include <QLineEdit>
#include <QString>

#include <string>

#include "pagemill/localisation.h"
#include "pagemill/message_boxes.h"

namespace pagemill {

template <class T>
T* Named(T* widget, int number) {
  widget->setObjectName(QString::number(number));
  return widget;
}

// The text of `id` for a control; empty when found nowhere.
inline QString QText(int id) { return QString::fromStdU16String(Text(static_cast<UINT>(id))); }

// Every character other than a digit typed into `edit` is removed at once.
inline void FilterDigitsOnEdit(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] {
    std::u16string text = edit->text().toStdU16String();
    int start = edit->cursorPosition();
    int end = start;
    if (FilterDigits(text, start, end)) {
      edit->setText(QString::fromStdU16String(text));
      edit->setCursorPosition(end);
    }
  });
}

}  // namespace pagemill
