/*
 * Finds widgets by object name, which is the text of their numeric template id, and reads or
 * changes them through that id. Most helpers do nothing when the control is absent, so one routine
 * can serve windows that hold different controls. Combo boxes carry their setting as item data:
 * filling stores the values, selecting searches for them, and reading returns the current one, so
 * callers work with values and not with positions.
 */
#include "dialog_toolkit.h"

#include "picture_panel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

#include "platform/dialog_units.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/qt_text.h"
#include "selection_lists.h"
#include "ui_state.h"
#include "ui_text.h"

namespace qx71xpui {

QString ControlName(int id) {
  if (id == IDOK) return QStringLiteral("IDOK");
  if (id == IDCANCEL) return QStringLiteral("IDCANCEL");
  return QString::number(id);
}

void MoveByControlRect(QWidget* control, const char16_t* key) {
  if (control == nullptr) return;
  WCHAR value[64] = {};
  GetPrivateProfileStringW(u"UI", key, u"", value, 64, DriverIni().c_str());
  const QStringList parts = platform::gui::Q(std::u16string(value)).split(',');
  if (parts.size() != 4) return;
  // All four numbers are parsed before the control is touched, so a bad last part cannot leave it
  // half moved. "0,-4,10,0" lifts it 4 pixels and widens it by 10.
  int offsets[4] = {};
  for (int i = 0; i < 4; ++i) {
    bool number = false;
    offsets[i] = parts[i].trimmed().toInt(&number);
    if (!number) return;
  }
  control->setGeometry(control->x() + offsets[0], control->y() + offsets[1], control->width() + offsets[2],
                       control->height() + offsets[3]);
}

void PlaceControl(QWidget& control, int x, int y, int width, int height) {
  platform::gui::PlaceByDialogUnits(control, x, y, width, height);
}

SpinArrows::SpinArrows(QWidget* parent, std::function<void(INT)> step) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const auto& [arrow, name, delta] : {std::tuple{Qt::UpArrow, "Up", 1}, std::tuple{Qt::DownArrow, "Down", -1}}) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // Holding an arrow down repeats clicked, so step runs once per repeat; without focus, the
    // buttons leave the keyboard with the edit.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [step, by = delta] { step(by); });
  }
}

void GroupRadioButtons(QWidget* window, std::initializer_list<int> ids) {
  // Without a group, Qt makes all radio buttons of one parent exclusive together. The window owns
  // the group, and ids it lacks are skipped.
  auto* group = new QButtonGroup(window);
  for (const int id : ids)
    if (auto* button = ControlOf<QAbstractButton>(window, id)) group->addButton(button);
}

void MakePicture(QWidget* window, int id, int x, int y, int width, int height) {
  MakeIconPicture(window, id, x, y, width, height);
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
  // Keeps clear and the first addItem, which change the current index, from running the page's
  // change handlers.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const ListItem& item : SelectionList(id)) combo->addItem(UiText(item.textId), item.value);
  // With fallback 0, an item holding 0 is preferred to the first one: for items 5, 0, 3 and value
  // 7, the second is selected.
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
  // The result here is 0 whatever the item holds: with items 1, 2, 3, value 9 and fallback 0, the
  // first is selected and GetComboSelection then gives 1.
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
  return 0;
}

INT GetComboSelection(QWidget* window, int id) {
  auto* combo = ControlOf<QComboBox>(window, id);
  return combo != nullptr && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

}  // namespace qx71xpui
