#pragma once

// The small toolkit every page and modal dialog of the interface DLL uses: controls found by their
// template ids, texts by string id, the combo boxes' selection lists.
#include <QString>
#include <functional>
#include <initializer_list>
#include <QWidget>

#include "platform/types.h"

class QComboBox;

namespace qx71xpui {

// A control's objectName: IDOK and IDCANCEL for ids 1 and 2, else the decimal id.
QString ControlName(int id);

// The control `id` of `window`, or null.
template <class Control = QWidget>
Control* ControlOf(QWidget* window, int id) {
  return window != nullptr ? window->findChild<Control*>(ControlName(id)) : nullptr;
}

void PlaceControl(QWidget& control, int x, int y, int width, int height);

// Control `id` of a page or dialog, placed in the dialog units of the template.
template <class Control>
Control* MakeControl(QWidget* window, int id, int x, int y, int width, int height) {
  auto* control = new Control(window);
  control->setObjectName(ControlName(id));
  PlaceControl(*control, x, y, width, height);
  return control;
}
// The same with the template's text (a label, button or group title).
template <class Control>
Control* MakeTextControl(QWidget* window, int id, const char* text, int x, int y, int width, int height) {
  auto* control = MakeControl<Control>(window, id, x, y, width, height);
  if constexpr (requires { control->setTitle(text); })
    control->setTitle(text);
  else
    control->setText(text);
  return control;
}
// Moves `control` by the DriverIni [UI] rectangle `key` ("dx,dy,dw,dh": left and top moved, width
// and height grown, in pixels); a missing key or one without four integers leaves it.
void MoveByControlRect(QWidget* control, const char16_t* key);

// The up and down arrows beside an edit (children "Up" and "Down"): each click steps by +1 or -1.
class SpinArrows : public QWidget {
 public:
  SpinArrows(QWidget* parent, std::function<void(INT)> step);
};

// Makes the radio buttons `ids` of `window` exclusive among themselves only (a page holds several
// such groups side by side).
void GroupRadioButtons(QWidget* window, std::initializer_list<int> ids);

// An icon beside a control, chosen from the settings of its page or dialog.
void MakePicture(QWidget* window, int id, int x, int y, int width, int height);

// A text of the module by string id, for a widget.
QString UiText(UINT id);
// Sets control `id`'s text (or the window's title for id 0) from string `stringId` when a UI text
// source is open; the template's text stands otherwise.
void SetControlText(QWidget* window, int id, UINT stringId);
// Enables or disables the control only when its state differs.
void EnableControl(QWidget* window, int id, bool enable);
// Fills combo box `id` from its selection list (texts by id, values as item data) and selects
// `value`, else the first item.
void FillComboFromList(QWidget* window, int id, INT value);
// Selects the item holding `value` (returned), else the one holding `fallback` (returned), else
// item 0 (0 returned).
INT SelectComboValue(QComboBox* combo, INT value, INT fallback);
// The item data of the current selection of combo box `id`; 0 without one.
INT GetComboSelection(QWidget* window, int id);

}  // namespace qx71xpui
