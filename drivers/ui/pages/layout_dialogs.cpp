/*
 * Runs two modal dialogs that edit context->settings.LayoutSettings: one picks a page order, the
 * other sets the binding margins and their unit. The constructors make the controls with built-in
 * texts; the matching dialog procedure sets texts and current values on WM_INITDIALOG and acts on
 * WM_COMMAND. Choices live only in the controls until IDOK, when they are copied to the settings,
 * so IDCANCEL has nothing to undo. In the margin dialog inches_ is the unit in which the edits are
 * now written. It must change together with their text, which is why SetMarginControls sets both.
 */
#include "layout_dialogs.h"

#include "picture_panel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "dialog_toolkit.h"
#include "driverrecord/settings.h"
#include "help.h"
#include "platform/dialog_units.h"
#include "platform/message_box.h"
#include "platform/message_box_window.h"
#include "platform/window_messages.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

constexpr int kHelp = 9;
constexpr int kRestoreDefaults = 1001;
constexpr int kRightThenDown = 1452;
constexpr int kLeftThenDown = 1453;
constexpr int kDownThenRight = 1454;
constexpr int kDownThenLeft = 1455;
constexpr int kMillimetres = 1553;
constexpr int kInches = 1554;
constexpr int kFront = 1557;
constexpr int kBack = 1562;
constexpr DWORD kLayoutHelp = 1100;
constexpr DWORD kMarginHelp = 1107;

// Each order's radio button and the page order it stands for.
constexpr std::pair<int, INT> kOrders[] = {
    {kRightThenDown, 0}, {kLeftThenDown, 2}, {kDownThenRight, 1}, {kDownThenLeft, 3}};

// The label is made after its buddy because it needs the pointer; the & in its text then becomes a
// shortcut that moves the focus to the buddy.
QLabel* MakeBuddyLabel(QWidget* dialog, int id, const char* text, QWidget* buddy, int x, int y, int width) {
  auto* label = MakeTextControl<QLabel>(dialog, id, text, x, y, width, 10);
  label->setBuddy(buddy);
  return label;
}

// Help, OK and Cancel along the bottom, from (x, y).
void AddHelpOkCancel(ProcedureDialog* dialog, int x, int y) {
  auto* help = MakeTextControl<QPushButton>(dialog, kHelp, "&Help", x, y, 50, 14);
  QObject::connect(help, &QPushButton::clicked, dialog, [dialog] { dialog->Command(kHelp); });
  dialog->AddOkCancel(x + 56, y);
}

}  // namespace

LayoutSettingsDialog::LayoutSettingsDialog(QWidget* parent)
    : ProcedureDialog(parent, "LayoutSettingsDialog", &LayoutSettingsDlgProc) {
  setWindowTitle("Layout Settings");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 236, 150).size());
  MakeTextControl<QGroupBox>(this, 1451, "Page Layout", 7, 7, 222, 116);
  const char* texts[] = {"&Right, then Down", "&Left, then Down", "&Down, then Right", "Do&wn, then Left"};
  auto* group = new QButtonGroup(this);
  // Lays the four orders out two by two. For i = 3, x is 16 + 108 = 124 and y is 20 + 52 = 72, and
  // the picture's id is 1459. The rows follow kOrders, so texts must keep the same order as that
  // table.
  for (int i = 0; i < 4; ++i) {
    const int x = 16 + 108 * (i % 2), y = 20 + 52 * (i / 2);
    MakePicture(this, 1456 + i, x + 30, y, 40, 32);
    group->addButton(MakeTextControl<QRadioButton>(this, kOrders[i].first, texts[i], x, y + 36, 100, 10));
  }
  AddHelpOkCancel(this, 66, 130);
}

// With duplex the dialog is 150 units high instead of 110 and gains a second panel and a back side
// row. Without it the controls from 1560 to 1564 do not exist, so code that looks them up has to
// accept null.
BindingMarginDialog::BindingMarginDialog(QWidget* parent, bool duplex)
    : ProcedureDialog(parent, "BindingMarginDialog", &BindingMarginDlgProc) {
  setWindowTitle("Binding Margin Settings");
  const int height = duplex ? 150 : 110;
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 256, height).size());
  MakeTextControl<QGroupBox>(this, 1551, "Binding Margin", 7, 7, 242, height - 34);
  auto* mm = MakeTextControl<QRadioButton>(this, kMillimetres, "mm", 130, 20, 40, 10);
  MakeTextControl<QRadioButton>(this, kInches, "inches", 174, 20, 50, 10);
  MakeBuddyLabel(this, 1552, "&Unit:", mm, 84, 20, 44);
  auto* units = new QButtonGroup(this);
  units->addButton(mm);
  units->addButton(ControlOf<QRadioButton>(this, kInches));
  // The panels are tall enough for a portrait picture below their captions.
  MakePanelControl(this, 1555, PanelKind::BindingFront, {14, 20, 64, duplex ? 48 : 56}, duplex);
  struct Side {
    int label, edit, spin, range;
    const char* text;
    int y;
  };
  std::vector<Side> sides = {{1556, kFront, 1558, 1559, "&Front Side:", 36}};
  if (duplex) {
    MakePanelControl(this, 1560, PanelKind::BindingBack, {14, 68, 64, 50});
    sides.push_back({1561, kBack, 1563, 1564, "&Back Side:", 70});
  }
  for (const Side& side : sides) {
    auto* edit = MakeControl<QLineEdit>(this, side.edit, 130, side.y, 40, 12);
    MakeBuddyLabel(this, side.label, side.text, edit, 84, side.y + 2, 44);
    // The arrows and the edit share CommitMarginEdit: an arrow passes its step as delta, while
    // leaving the edit passes 0, which only clamps the value and writes it out again in the unit's
    // format.
    auto* spin = new SpinArrows(this, [this, edit](INT delta) { CommitMarginEdit(edit, delta); });
    spin->setObjectName(QString::number(side.spin));
    PlaceControl(*spin, 170, side.y, 10, 12);
    MakeTextControl<QLabel>(this, side.range, "[0.0-30.0]", 130, side.y + 14, 60, 10);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { CommitMarginEdit(edit, 0); });
    // textEdited comes from typing only, not from setText, so the text written by SetDecimalText
    // does not run this check.
    connect(edit, &QLineEdit::textEdited, this, [edit] { CheckDecimalEdit(edit); });
  }
  auto* defaults = MakeTextControl<QPushButton>(this, kRestoreDefaults, "Restore &Defaults", 7, height - 20, 76, 14);
  connect(defaults, &QPushButton::clicked, this, [this] { Command(kRestoreDefaults); });
  // clicked is used rather than toggled because SetMarginControls checks a unit button itself;
  // that must not start another conversion.
  for (int id : {kMillimetres, kInches})
    connect(ControlOf<QRadioButton>(this, id), &QRadioButton::clicked, this, [this, id] { Command(id); });
  AddHelpOkCancel(this, 86, height - 20);
}

void BindingMarginDialog::SetMarginControls(bool inches, INT front, INT back) {
  // The unit is set first, because Maximum and Decimals below read it. Set later, the new margins
  // would be clamped and formatted by the old unit's rules.
  inches_ = inches;
  ControlOf<QRadioButton>(this, inches ? kInches : kMillimetres)->setChecked(true);
  for (const auto& [edit, range, value, inchText, mmText] :
       {std::tuple{kFront, 1559, front, 11504u, 11503u}, std::tuple{kBack, 1564, back, 11507u, 11506u}}) {
    INT shown = value;
    ClampToRange(&shown, 0, Maximum());
    if (auto* line = ControlOf<QLineEdit>(this, edit)) SetDecimalText(line, shown, Decimals());
    if (auto* label = ControlOf<QLabel>(this, range)) label->setText(UiText(inches ? inchText : mmText));
  }
}

// The clicked button is already checked when this runs, while inches_ still names the old unit.
// The difference between the two tells whether there is anything to convert, so a second click on
// the same unit returns without rounding the values again.
void BindingMarginDialog::ConvertMarginUnit() {
  const bool inches = ControlOf<QRadioButton>(this, kInches)->isChecked();
  if (inches == inches_) return;
  INT values[2] = {};
  for (int i = 0; i < 2; ++i) {
    auto* edit = ControlOf<QLineEdit>(this, i == 0 ? kFront : kBack);
    INT value = 0;
    // Decimals still answers for the old unit here, which is the one the text was written in. A
    // missing or unreadable edit counts as 0.
    if (edit != nullptr && ReadDecimalEdit(edit, &value, Decimals())) values[i] = value;
    // Both directions round to the nearest step in integer arithmetic. 254 tenths of a millimetre
    // give 254000 / 254 = 1000, then 1005 / 10 = 100, or 1.00 inch; 100 hundredths give (25400 +
    // 50) / 100 = 254 again. The ends match as well: 300 becomes 118 and 118 becomes 300. Small
    // values can be lost, as 1 tenth of a millimetre becomes 0.
    values[i] = inches ? std::clamp((values[i] * 1000 / 254 + 5) / 10, 0, 118)
                       : std::clamp((values[i] * 254 + 50) / 100, 0, 300);
  }
  SetMarginControls(inches, values[0], values[1]);
}

void BindingMarginDialog::CommitMarginEdit(QLineEdit* edit, INT delta) {
  INT value = 0;
  if (!ReadDecimalEdit(edit, &value, Decimals())) value = 0;
  // Clamping before the step makes an arrow count from the nearest valid value. In millimetres a
  // typed 500 with a delta of -1 becomes 300 and then 299; clamped only afterwards, it would stop
  // at 300. The second clamp keeps the step itself inside the range.
  ClampToRange(&value, 0, Maximum());
  value += delta;
  ClampToRange(&value, 0, Maximum());
  SetDecimalText(edit, value, Decimals());
}

void BindingMarginDialog::SaveMargins(driverrecord::LayoutSettings& layout) {
  const bool inches = ControlOf<QRadioButton>(this, kInches)->isChecked();
  // The unit is stored beside the margins because their numbers mean nothing without it: 100 is
  // 1.00 inch, or 10.0 mm.
  layout.MarginInches = inches ? 1 : 0;
  for (const auto& [edit, margin] : {std::pair{kFront, &layout.FrontMargin}, std::pair{kBack, &layout.BackMargin}}) {
    auto* line = ControlOf<QLineEdit>(this, edit);
    if (line == nullptr) {
      *margin = 0;  // one-sided: no back side
      continue;
    }
    INT value = 0;
    if (ReadDecimalEdit(line, &value, inches ? 2 : 1)) *margin = value;
    // The clamp also runs when the edit could not be read, so a margin that was kept fits the
    // range of the unit just stored.
    ClampToRange(margin, 0, inches ? 118 : 300);
  }
}

QWidget* MakeLayoutSettingsDialog(QWidget* parent) { return new LayoutSettingsDialog(parent); }
QWidget* MakeBindingMarginDialog(QWidget* parent) { return new BindingMarginDialog(parent, false); }
QWidget* MakeDuplexBindingMarginDialog(QWidget* parent) { return new BindingMarginDialog(parent, true); }

INT_PTR LayoutSettingsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* dialog = platform::gui::LiveWidget(window);
  // Returns FALSE when the widget is gone and TRUE when PageDialogMessage has already dealt with
  // the message.
  if (dialog == nullptr || PageDialogMessage(window, message, wParam, lParam)) return dialog != nullptr;
  SheetContext* context = GetPageContext(window);
  if (context == nullptr) return FALSE;
  driverrecord::PrinterData& settings = context->settings;
  if (message == WM_INITDIALOG) {
    const bool twoUp = settings.LayoutSettings.NupLayout == 1;
    SetControlText(dialog, 0, 10008);
    SetControlText(dialog, 1451, 11451);
    SetControlText(dialog, IDOK, 11013);
    SetControlText(dialog, IDCANCEL, 11014);
    SetControlText(dialog, kHelp, 11012);
    if (twoUp) {
      ControlOf<QRadioButton>(dialog, kRightThenDown)->setText("&Left to right");
      ControlOf<QRadioButton>(dialog, kLeftThenDown)->setText("&Right to left");
      ControlOf<QRadioButton>(dialog, kDownThenRight)->setText("&Top to bottom");
    }
    // With two pages per sheet the first three buttons take texts 11452 to 11454. Otherwise the
    // four take 11455 to 11458; the last one has 11458 in both cases, since it is hidden for two
    // pages.
    for (int i = 0; i < 4; ++i)
      SetControlText(dialog, kOrders[i].first, static_cast<UINT>(twoUp && i < 3 ? 11452 + i : 11455 + i));
    const INT order = settings.LayoutSettings.PageOrder;
    const auto checked = std::ranges::find(kOrders, order, &std::pair<int, INT>::second);
    // A stored order that is not in kOrders shows as the first one, so the dialog opens with a
    // button checked.
    ControlOf<QRadioButton>(dialog, checked != std::end(kOrders) ? checked->first : kRightThenDown)->setChecked(true);
    // Two pages lie side by side or one above the other, so the orientation leaves either the two
    // horizontal orders or the vertical one. The fourth order has no meaning then, and its button
    // and picture 1459 are hidden.
    if (twoUp) {
      const bool portrait = settings.PaperSettings.Orientation == 1;
      EnableControl(dialog, kDownThenRight, !portrait);
      EnableControl(dialog, kRightThenDown, portrait);
      EnableControl(dialog, kLeftThenDown, portrait);
      for (int id : {kDownThenLeft, 1459}) {
        EnableControl(dialog, id, false);
        ControlOf(dialog, id)->hide();
      }
    }
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (wParam == kHelp) {
    ShowHelp(context, dialog, 0, kHelpTopic, kLayoutHelp);
    return TRUE;
  }
  if (wParam == IDOK) {
    // Zero is the result if no button is checked. IDOK then goes on to the common EndDialog below
    // instead of returning here.
    settings.LayoutSettings.PageOrder = 0;
    for (const auto& [id, order] : kOrders)
      if (ControlOf<QRadioButton>(dialog, id)->isChecked()) settings.LayoutSettings.PageOrder = order;
  }
  if (wParam != IDOK && wParam != IDCANCEL) return FALSE;
  EndDialog(window, static_cast<INT_PTR>(wParam));
  return TRUE;
}

INT_PTR BindingMarginDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast also gives null for a live widget of another class, so the calls below can rely on
  // the margin dialog's own methods.
  auto* dialog = dynamic_cast<BindingMarginDialog*>(platform::gui::LiveWidget(window));
  if (dialog == nullptr || PageDialogMessage(window, message, wParam, lParam)) return dialog != nullptr;
  SheetContext* context = GetPageContext(window);
  if (context == nullptr) return FALSE;
  driverrecord::LayoutSettings& layout = context->settings.LayoutSettings;
  if (message == WM_INITDIALOG) {
    static constexpr std::pair<int, UINT> kTexts[] = {{0, 10010},
                                                      {1551, 11501},
                                                      {1552, 11009},
                                                      {1553, 11010},
                                                      {1554, 11011},
                                                      {1556, 11502},
                                                      {1561, 11505},
                                                      {IDOK, 11013},
                                                      {IDCANCEL, 11014},
                                                      {kHelp, 11012},
                                                      {kRestoreDefaults, 11005}};
    for (const auto& [id, text] : kTexts) SetControlText(dialog, id, text);
    dialog->SetMarginControls(layout.MarginInches != 0, layout.FrontMargin, layout.BackMargin);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (wParam) {
    case kHelp:
      ShowHelp(context, dialog, 0, kHelpTopic, kMarginHelp);
      return TRUE;
    case kRestoreDefaults:
      ReadCountryCode();
      // Only the controls are reset, to zero margins in the unit of the country's measure. The
      // settings stay as they are until IDOK, so a cancel also drops the restored defaults.
      dialog->SetMarginControls(driverrecord::IsUsMeasure(), 0, 0);
      return TRUE;
    case kMillimetres:
    case kInches:
      dialog->ConvertMarginUnit();
      return TRUE;
    case IDOK:
      // The margins must be saved before the dialog ends, while the edits can still be read; the
      // case then shares the closing step with IDCANCEL.
      dialog->SaveMargins(layout);
      [[fallthrough]];
    case IDCANCEL:
      EndDialog(window, static_cast<INT_PTR>(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace qx71xpui
