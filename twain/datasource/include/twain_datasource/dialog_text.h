#pragma once

// What the source's dialogs share: their texts by string id with the resource wording as
// fallback, and the widget behind a window handle.
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/message_box_window.h"
#include "platform/types.h"

class QLineEdit;
class QWidget;

namespace tavds {

// Control name, string id and resource text of a text a dialog shows (an empty control: the
// caption).
struct DialogText {
  const char* control;
  UINT id;
  const char* fallback;
};

// The text of the module's string table or `.lrc` file, else the resource wording.
QString DialogTextOf(const DialogText& text);

// The text `id` of the language file, the resource library or the module's string table; empty
// when none has it.
std::string ModuleText(UINT id);

// A text with its "%d" and "%s" marks filled in order from `values` ("%%" is one "%"); texts come
// from language files, so they never reach printf.
std::string FillIn(std::string_view format, std::initializer_list<std::string> values);

// A number field: at most `digits` digits, typed only (no input method, nothing cut or pasted, no
// context menu).
void LimitToTypedDigits(QLineEdit* field, int digits);

// The live widget that `handle` names, or nullptr (also without a QApplication).
using platform::gui::LiveWidget;

}  // namespace tavds
