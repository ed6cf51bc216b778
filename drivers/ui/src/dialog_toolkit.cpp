#include "dialog_toolkit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

#include "platform/dialog_units.h"
#include "platform/qt_text.h"
#include "selection_lists.h"
#include "ui_text.h"

namespace qx71xpui {

void PlaceControl(QWidget& control, int x, int y, int width, int height) {
  platform::gui::PlaceByDialogUnits(control, x, y, width, height);
}

void MakePicture(QWidget* window, int id, int x, int y, int width, int height) {
  MakeControl<QFrame>(window, id, x, y, width, height)->setFrameShape(QFrame::Box);
}

QString UiText(UINT id) { return platform::gui::Q(LoadUiText(id)); }

void SetControlText(QWidget* window, int id, UINT stringId) {
  if (window == nullptr || !UiTextSourceOpen()) return;
  const QString text = UiText(stringId);
  if (text.isEmpty()) return;  // an id no source holds keeps the template's text
  if (id == 0) {
    window->setWindowTitle(text);
  } else if (auto* button = ControlOf<QAbstractButton>(window, id)) {
    button->setText(text);
  } else if (auto* label = ControlOf<QLabel>(window, id)) {
    label->setText(text);
  } else if (auto* group = ControlOf<QGroupBox>(window, id)) {
    group->setTitle(text);
  }
}

void EnableControl(QWidget* window, int id, bool enable) {
  QWidget* control = ControlOf(window, id);
  if (control != nullptr && control->isEnabled() != enable) control->setEnabled(enable);
}

void FillComboFromList(QWidget* window, int id, INT value) {
  auto* combo = ControlOf<QComboBox>(window, id);
  if (combo == nullptr) return;
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const ListItem& item : SelectionList(id)) combo->addItem(UiText(item.textId), item.value);
  SelectComboValue(combo, value, 0);
}

INT SelectComboValue(QComboBox* combo, INT value, INT fallback) {
  if (combo == nullptr) return 0;
  const QSignalBlocker quiet(combo);
  if (const int at = combo->findData(value); at >= 0) {
    combo->setCurrentIndex(at);
    return value;
  }
  if (const int at = combo->findData(fallback); at >= 0) {
    combo->setCurrentIndex(at);
    return fallback;
  }
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  return 0;
}

INT GetComboSelection(QWidget* window, int id) {
  auto* combo = ControlOf<QComboBox>(window, id);
  return combo != nullptr && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

}  // namespace qx71xpui
