/*
 * Edits named paper sizes in a tree whose rows are the working copy: column 0 holds the name and,
 * under kPackedRole, the packed size, while column 1 shows the size as text. FillList loads the
 * rows, the add, delete, rename, size and unit actions change rows only, and SaveCustomPapers
 * writes them back on IDOK. The edit fields mirror the selected row: CommitCustomSizeEdit carries
 * a field into it and RefreshCustomEditControls redraws the fields from it. While that redraw
 * runs, refreshing_ keeps the signals it causes from being taken for user input.
 */
#include "custom_size_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>

#include "capabilities.h"
#include "dialog_toolkit.h"
#include "driverrecord/settings.h"
#include "paper_list.h"
#include "platform/dialog_units.h"
#include "platform/message_box.h"
#include "platform/message_box_window.h"
#include "platform/qt_text.h"
#include "platform/window_messages.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

constexpr int kList = 1402;
constexpr int kAdd = 1403;
constexpr int kEdit = 1404;
constexpr int kDelete = 1405;
constexpr int kName = 1407;
constexpr int kWidth = 1409;
constexpr int kLength = 1413;
constexpr int kMillimetres = 1416;
constexpr int kInches = 1417;
constexpr int kNameLimit = 20;
constexpr int kPackedRole = Qt::UserRole;
constexpr UINT kUntitledPaper = 11550;
// The edit group: the labels, edits and range texts of name, width and length, and the unit.
constexpr int kEditGroup[] = {1406, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1414, 1415, 1419, 1416, 1417};

struct Limits {
  INT minWidth, maxWidth, minLength, maxLength;
};
// Both sets describe the same range, 90.0 x 140.0 to 297.0 x 420.0 mm, the inch set in whole
// hundredths: 900 tenths of a millimetre correspond to 354, or 3.54 inches.
constexpr Limits LimitsOf(bool inches) { return inches ? Limits{354, 1169, 551, 1653} : Limits{900, 2970, 1400, 4200}; }

// Splits the integer at the unit's decimal place: 1169 in inches gives 11 and 69, 900 in
// millimetres gives 90 and 0. The padding keeps a leading zero, so 1105 ends in 05 and not in 5.
QString RangeText(INT low, INT high, bool inches) {
  const QString separator = UiText(11000).isEmpty() ? QStringLiteral(".") : UiText(11000);
  const int unit = inches ? 100 : 10;
  const auto part = [&](INT value) {
    return QString::number(value / unit) + separator +
           QString::number(value % unit).rightJustified(inches ? 2 : 1, '0');
  };
  return "(" + part(low) + "-" + part(high) + ")";
}

}  // namespace

// Width and length are limited separately, so a width above the length can pass;
// CommitCustomSizeEdit and SaveCustomPapers put the sides in order.
CustomSize ClampCustomSize(CustomSize size) {
  const Limits limits = LimitsOf(size.inches);
  size.width = std::clamp(size.width, limits.minWidth, limits.maxWidth);
  size.length = std::clamp(size.length, limits.minLength, limits.maxLength);
  return size;
}

CustomSize ConvertCustomSize(CustomSize size, bool inches) {
  if (size.inches == inches) return size;
  // Integer rounding to the nearest unit: 2100 (210.0 mm) gives 8267, then 8272 / 10 = 827, or
  // 8.27 inches. Going back, 827 gives 2101, so a round trip can shift a size by a tenth of a
  // millimetre.
  const auto convert = [inches](INT x) { return inches ? (x * 1000 / 254 + 5) / 10 : (x * 254 + 50) / 100; };
  // Rounding can step just past a limit, hence the clamp: 4200 converts to 1654 and is cut to
  // 1653, and 354 converts back to 899 and is raised to 900.
  return ClampCustomSize({inches, convert(size.width), convert(size.length)});
}

// The clamped sizes, at most 4200, fit their fields with room to spare. 8.27 x 11.69 inches, 827
// and 1169, packs to 0x833B0491.
DWORD PackCustomSize(CustomSize size) {
  return (size.inches ? 0x80000000u : 0u) | (static_cast<DWORD>(size.width & 0x7FFF) << 16) |
         static_cast<DWORD>(size.length & 0xFFFF);
}

CustomSize UnpackCustomSize(DWORD packed) {
  return {(packed & 0x80000000u) != 0, static_cast<INT>((packed >> 16) & 0x7FFF), static_cast<INT>(packed & 0xFFFF)};
}

// Builds the controls at their template ids and wires them. Edits, arrows and list act on the
// dialog directly, while the buttons and unit radios go through Command with their id.
EditCustomSizeDialog::EditCustomSizeDialog(QWidget* parent)
    : ProcedureDialog(parent, "EditCustomSizeDialog", &EditCustomSizeDlgProc) {
  setWindowTitle("Edit Custom Size");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 300, 196).size());
  auto* listGroup = MakeTextControl<QGroupBox>(this, 1401, "Custom &Paper List", 7, 7, 286, 84);
  auto* list = MakeControl<QTreeWidget>(this, kList, 14, 20, 200, 64);
  listGroup->setFocusProxy(list);
  list->setColumnCount(2);
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->header()->resizeSection(0, 140);
  list->header()->resizeSection(1, 100);
  MakeTextControl<QPushButton>(this, kAdd, "&Add", 222, 20, 64, 14);
  MakeTextControl<QPushButton>(this, kEdit, "&Edit", 222, 38, 64, 14);
  MakeTextControl<QPushButton>(this, kDelete, "&Delete", 222, 56, 64, 14);

  MakeTextControl<QGroupBox>(this, 1418, "Edit Custom Paper", 7, 96, 286, 72);
  auto* name = MakeControl<QLineEdit>(this, kName, 60, 108, 150, 12);
  name->setMaxLength(kNameLimit);
  MakeTextControl<QLabel>(this, 1406, "&Name:", 14, 110, 44, 10)->setBuddy(name);
  for (const auto& [label, edit, spin, range, text, y] :
       {std::tuple{1408, kWidth, 1410, 1411, "&Width:", 126}, std::tuple{1412, kLength, 1414, 1415, "&Length:", 142}}) {
    auto* line = MakeControl<QLineEdit>(this, edit, 60, y, 50, 12);
    MakeTextControl<QLabel>(this, label, text, 14, y + 2, 44, 10)->setBuddy(line);
    // An arrow click commits the field with a step and redraws it, so the edit shows the clamped
    // result. The sides are not swapped here, which would move the value being stepped into the
    // other field.
    auto* arrows = new SpinArrows(this, [this, id = edit](INT delta) {
      CommitCustomSizeEdit(id, delta, false);
      RefreshCustomEditControls(true);
    });
    arrows->setObjectName(QString::number(spin));
    PlaceControl(*arrows, 110, y, 10, 12);
    MakeTextControl<QLabel>(this, range, "(90.0-297.0)", 124, y + 2, 70, 10);
    // While the user types, only the row is updated. The edit is not rewritten from the clamped
    // size, since that would replace a half-typed number.
    connect(line, &QLineEdit::textEdited, this, [this, line, id = edit] {
      CheckDecimalEdit(line);
      CommitCustomSizeEdit(id, 0, false);
    });
    // Once the edit is finished the sides may swap, so both fields are redrawn from the row.
    connect(line, &QLineEdit::editingFinished, this, [this, id = edit] {
      // Disabling a focused edit during a redraw takes its focus and emits this signal; without
      // the check the redraw would start a commit of its own.
      if (refreshing_) return;
      CommitCustomSizeEdit(id, 0, true);
      RefreshCustomEditControls(true);
    });
  }
  auto* mm = MakeTextControl<QRadioButton>(this, kMillimetres, "mm", 230, 126, 50, 10);
  MakeTextControl<QLabel>(this, 1419, "&Unit:", 200, 126, 28, 10)->setBuddy(mm);
  MakeTextControl<QRadioButton>(this, kInches, "inches", 230, 140, 56, 10);
  auto* units = new QButtonGroup(this);
  units->addButton(mm);
  units->addButton(ControlOf<QRadioButton>(this, kInches));
  AddOkCancel(181, 176);

  // clicked is not emitted by setChecked, so showing a row's unit in the radios does not come back
  // as a unit change.
  for (int id : {kAdd, kEdit, kDelete, kMillimetres, kInches})
    connect(ControlOf<QAbstractButton>(this, id), &QAbstractButton::clicked, this, [this, id] { Command(id); });
  connect(name, &QLineEdit::textEdited, this, [this] { RenameCustomPaper(); });
  connect(list, &QTreeWidget::currentItemChanged, this, [this, list](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    if (now == before || refreshing_) return;
    // Moving through the list shows each row with its fields locked. Selections made by code while
    // the focus is elsewhere are skipped, because Add and Delete redraw on their own.
    if (list->hasFocus() || before == nullptr) RefreshCustomEditControls(false);
  });
}

// Null when the list has no current row; callers must check.
QTreeWidgetItem* EditCustomSizeDialog::Selected() const {
  auto* list = const_cast<EditCustomSizeDialog*>(this)->findChild<QTreeWidget*>(ControlName(kList));
  return list->currentItem();
}

// The one place that writes a row's size. It clamps and sets the packed value and the visible text
// together, so the two cannot disagree and no row leaves its unit's limits.
void EditCustomSizeDialog::StoreSize(QTreeWidgetItem& item, CustomSize size) {
  size = ClampCustomSize(size);
  item.setData(0, kPackedRole, static_cast<uint>(PackCustomSize(size)));
  item.setText(1, platform::gui::Q(FormatPaperSize(size.inches, size.width, size.length)));
}

void EditCustomSizeDialog::FillList(SheetContext& context) {
  auto* list = ControlOf<QTreeWidget>(this, kList);
  // Selecting a row below would otherwise trigger a redraw in the middle of filling; the procedure
  // redraws once afterwards.
  const QSignalBlocker quiet(list);
  // A reference into the document settings: the first entry without a name ends the list, and the
  // stored count is shortened to match.
  INT& count = context.settings.PaperSettings.CustomPaperCount;
  const CustomPaperList& papers = CustomPapers();
  for (INT i = 0; i < std::min<INT>(count, driverrecord::kCustomPaperSlots); ++i) {
    const auto& entry = papers.entries[i];
    // The search stops at 32 units, so a name that fills its array without a terminator is still
    // read within bounds.
    const std::u16string name(entry.Name, std::find(entry.Name, entry.Name + 32, u'\0'));
    if (name.empty()) {
      count = i;
      break;
    }
    auto* item = new QTreeWidgetItem(list, {platform::gui::Q(name)});
    // A nonzero Metric marks inches here; SaveCustomPapers writes it the same way.
    StoreSize(*item, {entry.Metric != 0, entry.Width, entry.Length});
    if (entry.Id == context.settings.PaperSettings.PaperCode) {
      list->setCurrentItem(item);
      list->scrollToItem(item);
    }
  }
}

void EditCustomSizeDialog::SetRangeTexts(bool inches) {
  const Limits limits = LimitsOf(inches);
  ControlOf<QLabel>(this, 1411)->setText(RangeText(limits.minWidth, limits.maxWidth, inches));
  ControlOf<QLabel>(this, 1415)->setText(RangeText(limits.minLength, limits.maxLength, inches));
}

// The row's own unit decides the decimals: 827 is shown with two places for inches, 2100 with one
// for millimetres.
void EditCustomSizeDialog::ShowCustomItem(const QTreeWidgetItem& item) {
  const CustomSize size = UnpackCustomSize(item.data(0, kPackedRole).toUInt());
  ControlOf<QLineEdit>(this, kName)->setText(item.text(0));
  SetDecimalText(ControlOf<QLineEdit>(this, kWidth), size.width, size.inches ? 2 : 1);
  SetDecimalText(ControlOf<QLineEdit>(this, kLength), size.length, size.inches ? 2 : 1);
  SetRangeTexts(size.inches);
  ControlOf<QRadioButton>(this, size.inches ? kInches : kMillimetres)->setChecked(true);
}

// Redraws the fields from the selected row, or blanks them when there is none. `enable` opens or
// locks the edit group; the list and its buttons follow the row count and selection instead.
void EditCustomSizeDialog::RefreshCustomEditControls(bool enable) {
  refreshing_ = true;
  QTreeWidgetItem* item = Selected();
  if (item != nullptr) {
    ShowCustomItem(*item);
  } else {
    for (int id : {kMillimetres, kInches}) {
      auto* radio = ControlOf<QRadioButton>(this, id);
      // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
      // for the moment.
      radio->group()->setExclusive(false);
      radio->setChecked(false);
      radio->group()->setExclusive(true);
    }
    // Without a row there is no unit to follow, so the country's measure picks the range texts.
    ReadCountryCode();
    SetRangeTexts(driverrecord::IsUsMeasure());
    for (int id : {kName, kWidth, kLength}) ControlOf<QLineEdit>(this, id)->clear();
  }
  // Remembered before the loop below, because disabling a control can itself move the focus.
  QWidget* focused = focusWidget();
  for (int id : kEditGroup) EnableControl(this, id, enable);
  const int count = ControlOf<QTreeWidget>(this, kList)->topLevelItemCount();
  EnableControl(this, kList, true);
  EnableControl(this, kAdd, count < driverrecord::kCustomPaperSlots);
  EnableControl(this, kEdit, item != nullptr);
  EnableControl(this, kDelete, item != nullptr);
  EnableControl(this, IDOK, true);
  if (focused != nullptr && !focused->isEnabled()) focusNextChild();
  refreshing_ = false;
}

void EditCustomSizeDialog::AddCustomPaper() {
  // Commits go to the selected row, so a width or length still being edited is stored before the
  // new row takes the selection.
  if (QWidget* focused = focusWidget(); focused != nullptr && (focused->objectName() == ControlName(kWidth) ||
                                                               focused->objectName() == ControlName(kLength)))
    CommitCustomSizeEdit(focused->objectName().toInt(), 0, true);
  auto* list = ControlOf<QTreeWidget>(this, kList);
  const QString pattern = UiText(kUntitledPaper);
  QString name;
  // Takes the lowest free number, counting from 0: with 0 and 2 in use, the new paper gets 1.
  for (int n = 0;; ++n) {
    name = QString(pattern).replace(QStringLiteral("%d"), QString::number(n));
    if (list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 0).isEmpty()) break;
  }
  auto* item = new QTreeWidgetItem(list, {name});
  // A new paper starts at the smallest size its unit allows.
  StoreSize(*item, driverrecord::IsUsMeasure() ? CustomSize{true, 354, 551} : CustomSize{false, 900, 1400});
  list->setCurrentItem(item);
  RefreshCustomEditControls(true);
}

void EditCustomSizeDialog::DeleteCustomPaper() {
  auto* list = ControlOf<QTreeWidget>(this, kList);
  QTreeWidgetItem* item = Selected();
  if (item == nullptr) return;
  // The position is read before the row goes. Deleting the last of three rows gives at = 2 and
  // count = 2, so row 1 is selected; deleting the first selects the row that moved up.
  const int at = list->indexOfTopLevelItem(item);
  delete item;
  const int count = list->topLevelItemCount();
  if (count > 0) list->setCurrentItem(list->topLevelItem(std::min(at, count - 1)));
  RefreshCustomEditControls(false);
}

void EditCustomSizeDialog::RenameCustomPaper() {
  auto* list = ControlOf<QTreeWidget>(this, kList);
  const QString name = ControlOf<QLineEdit>(this, kName)->text().left(63);
  QTreeWidgetItem* item = Selected();
  // The row takes the new name before the search below, so it finds itself; only a second match is
  // a clash. Rows A and B with B renamed to A give two matches.
  if (item != nullptr && item->text(0) != name) item->setText(0, name);
  const bool clash = name.isEmpty() || list->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 0).size() > 1;
  // While the name is empty or taken, only the name field, its label and Cancel stay usable, so
  // the selection cannot move and the list cannot be saved.
  for (int id : {kList, kAdd, kEdit, kDelete, IDOK}) EnableControl(this, id, !clash);
  for (int id : kEditGroup)
    if (id != kName && id != 1406) EnableControl(this, id, !clash);
  // The loop above switched Add back on regardless of the row count, so the slot limit is applied
  // again.
  if (!clash) EnableControl(this, kAdd, list->topLevelItemCount() < driverrecord::kCustomPaperSlots);
}

void EditCustomSizeDialog::CommitCustomSizeEdit(int edit, INT delta, bool exchange) {
  QTreeWidgetItem* item = Selected();
  if (item == nullptr) return;
  CustomSize size = UnpackCustomSize(item->data(0, kPackedRole).toUInt());
  INT value = 0;
  // If the text cannot be read, the row keeps its last size.
  if (!ReadDecimalEdit(ControlOf<QLineEdit>(this, edit), &value, size.inches ? 2 : 1)) return;
  (edit == kWidth ? size.width : size.length) = value;
  // Clamping before the step makes an arrow start from the limit: 300.0 mm typed as width and one
  // step down gives 2970 - 1 = 2969. StoreSize clamps once more, so a step up from 2970 stays
  // there.
  size = ClampCustomSize(size);
  (edit == kWidth ? size.width : size.length) += delta;
  // Width 250.0 and length 200.0 become 200.0 x 250.0. Sides already within their limits stay
  // within them after the swap.
  if (exchange && size.length < size.width) std::swap(size.width, size.length);
  StoreSize(*item, size);
}

void EditCustomSizeDialog::ChangeUnit(bool inches) {
  QTreeWidgetItem* item = Selected();
  if (item == nullptr) return;
  const CustomSize size = UnpackCustomSize(item->data(0, kPackedRole).toUInt());
  // Clicking the unit already in use must not rewrite the row.
  if (size.inches == inches) return;
  StoreSize(*item, ConvertCustomSize(size, inches));
  RefreshCustomEditControls(true);
}

void EditCustomSizeDialog::SaveCustomPapers(SheetContext& context) {
  auto* list = ControlOf<QTreeWidget>(this, kList);
  CustomPaperList& papers = CustomPapers();
  // Clearing first removes old papers from the slots past the new count and leaves zeros behind
  // the names, which are copied without a terminator and cut to 31 units.
  papers.entries = {};
  const int count = std::min(list->topLevelItemCount(), driverrecord::kCustomPaperSlots);
  for (int i = 0; i < count; ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    const CustomSize size = UnpackCustomSize(item->data(0, kPackedRole).toUInt());
    auto& entry = papers.entries[i];
    // Ids follow the row order, so the third row gets the first id plus 2, and deleting a row
    // shifts the ids of those after it.
    entry.Id = driverrecord::kFirstCustomPaperId + i;
    entry.Metric = size.inches ? 1 : 0;
    // Arrow steps do not swap the sides, so a row can still be wider than long; the shorter side
    // is saved as the width.
    entry.Width = std::min(size.width, size.length);
    entry.Length = std::max(size.width, size.length);
    const std::u16string name = item->text(0).toStdU16String().substr(0, 31);
    std::copy(name.begin(), name.end(), entry.Name);
  }
  papers.count = count;
  driverrecord::PaperSettings& paper = context.settings.PaperSettings;
  paper.CustomPaperCount = count;
  // The selected row becomes the document's paper, by the same id formula as above. With nothing
  // selected, a custom paper code may no longer match an entry and falls back to the default
  // paper; a standard code is kept.
  if (count > 0 && Selected() != nullptr)
    paper.PaperCode = driverrecord::kFirstCustomPaperId + list->indexOfTopLevelItem(Selected());
  else if (paper.PaperCode >= driverrecord::kFirstCustomPaperId)
    paper.PaperCode = DefaultPaper(RuleRecord(&context.settings));
}

QWidget* MakeEditCustomSizeDialog(QWidget* parent) { return new EditCustomSizeDialog(parent); }

INT_PTR EditCustomSizeDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = dynamic_cast<EditCustomSizeDialog*>(platform::gui::LiveWidget(window));
  // A message taken by the shared handling answers TRUE, a window without a live dialog FALSE.
  if (dialog == nullptr || PageDialogMessage(window, message, wParam, lParam)) return dialog != nullptr;
  SheetContext* context = GetPageContext(window);
  if (context == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    static constexpr std::pair<int, UINT> kTexts[] = {
        {0, 10007},    {1401, 11401}, {1403, 11402}, {1404, 11403}, {1405, 11404}, {1418, 11412}, {1406, 11405},
        {1408, 11406}, {1412, 11409}, {1419, 11009}, {1417, 11011}, {1416, 11010}, {IDOK, 11013}, {IDCANCEL, 11014}};
    for (const auto& [id, text] : kTexts) SetControlText(dialog, id, text);
    dialog->FillList(*context);
    dialog->RefreshCustomEditControls(false);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  // The whole wParam is compared, so a command matches only with a zero notification code in its
  // high word.
  switch (wParam) {
    case kAdd:
      dialog->AddCustomPaper();
      return TRUE;
    case kEdit:
      // The fields already show the selected row; Edit merely unlocks them.
      for (int id : kEditGroup) EnableControl(dialog, id, true);
      return TRUE;
    case kDelete:
      dialog->DeleteCustomPaper();
      return TRUE;
    case kMillimetres:
    case kInches:
      dialog->ChangeUnit(wParam == kInches);
      return TRUE;
    case IDOK:
      dialog->SaveCustomPapers(*context);
      // OK saves and then closes like Cancel; the dialog's result is the id that ended it.
      [[fallthrough]];
    case IDCANCEL:
      EndDialog(window, static_cast<INT_PTR>(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace qx71xpui
