#pragma once

// What the source's dialogs share: their texts by string id with the resource wording as
// fallback, and the widget behind a window handle.
#include <QString>

#include "platform/types.h"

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

// The live widget that `handle` names, or nullptr (also without a QApplication).
QWidget* LiveWidget(HWND handle);

}  // namespace tavds
