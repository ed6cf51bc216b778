/*
 * Ties the sort, shift, criss-cross, output tray, staple and punch controls to the document
 * settings in both directions. Refresh copies settings into controls; Command stores a user's
 * choice, runs that setting's rule and refreshes where other controls may have to follow. Controls
 * are looked up by id and may be absent, so the helpers check for null. DeviceOptions.Finisher
 * decides between shift with the finisher tray list and criss-cross with the plain tray list, and
 * Initialise deletes the set that does not apply.
 */
#include "destination_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "dialog_toolkit.h"
#include "picture_panel.h"
#include "platform/dialog_units.h"
#include "queue_data.h"
#include "qx71xpui/setting_rules.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "selection_lists.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1003;
constexpr int kRestoreDefaults = 1001;
constexpr int kAbout = 1002;
constexpr int kSortOn = 1254;
constexpr int kSortOff = 1255;
constexpr int kShiftOn = 1258;
constexpr int kShiftOff = 1259;
constexpr int kCrissCrossOn = 1275;
constexpr int kCrissCrossOff = 1276;
constexpr int kStaple = 1262;
constexpr int kPunch = 1266;

// An On/Off pair under group box `groupId`, exclusive only within itself.
void MakePair(QWidget* page, int groupId, const char* title, int onId, int y) {
  auto* group = MakeTextControl<QGroupBox>(page, groupId, title, 7, y, 238, 30);
  auto* on = MakeTextControl<QRadioButton>(page, onId, "On", 44, y + 14, 50, 10);
  // The Off button takes the id after On, as 1254 and 1255 do for sort; CheckPair relies on the
  // same step.
  auto* off = MakeTextControl<QRadioButton>(page, onId + 1, "Off", 96, y + 14, 50, 10);
  group->setFocusProxy(on);
  // The radios of all pairs share the page as parent, so without a group per pair, choosing one
  // for sort would clear the one for criss-cross.
  auto* pair = new QButtonGroup(group);
  pair->addButton(on);
  pair->addButton(off);
}

// Checks On or Off of a pair; nothing when the template lacks it.
void CheckPair(QWidget* page, int onId, bool on) {
  // Turns a pair off by checking its Off button, since an exclusive group does not let the checked
  // one simply be cleared.
  if (auto* radio = ControlOf<QRadioButton>(page, on ? onId : onId + 1)) radio->setChecked(true);
}

// A control that is not on the page reads as unchecked.
bool IsChecked(QWidget* page, int id) {
  auto* button = ControlOf<QAbstractButton>(page, id);
  return button != nullptr && button->isChecked();
}

void DestroyControls(QWidget* page, std::initializer_list<int> ids) {
  // Deleting a null pointer does nothing, so ids missing from the page can be listed.
  for (const int id : ids) delete ControlOf(page, id);
}

// Selects `value` in list `id`, else `fallback`; nothing when the template lacks it.
void SelectIn(QWidget* page, int id, INT value, INT fallback) {
  if (auto* combo = ControlOf<QComboBox>(page, id)) SelectComboValue(combo, value, fallback);
}

}  // namespace

DestinationPage::DestinationPage(QWidget* parent) : DocumentPage(parent) {
  setObjectName("DestinationPage");
  setWindowTitle("Destination");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 252, 218).size());
  MakePair(this, 1253, "&Sort", kSortOn, 7);
  MakePicture(this, 1256, 14, 17, 16, 16);
  MakePair(this, 1274, "&Criss-Cross", kCrissCrossOn, 40);
  MakePicture(this, 1277, 14, 50, 16, 16);

  MakeTextControl<QPushButton>(this, kRestoreDefaults, "Restore &Defaults", 100, 200, 75, 14);
  MakeTextControl<QPushButton>(this, kAbout, "A&bout ...", 180, 200, 65, 14);
  AddPreviewPanels(this);
}

// The order matters: lists are filled before Refresh selects values in them, and controls that do
// not apply are deleted before the signals are connected, so that only the remaining ones are
// wired.
void DestinationPage::Initialise() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  const driverrecord::PrinterData& settings = context->settings;
  static constexpr std::pair<int, UINT> kTexts[] = {
      {1253, 11252},           {kSortOn, 11007}, {kSortOff, 11008}, {1274, 11260},      {kCrissCrossOn, 11007},
      {kCrissCrossOff, 11008}, {1257, 11253},    {kShiftOn, 11007}, {kShiftOff, 11008}, {1251, 11251},
      {1261, 11254},           {kStaple, 11255}, {1265, 11257},     {kPunch, 11258},    {kRestoreDefaults, 11005},
      {kAbout, 11006}};
  for (const auto& [id, text] : kTexts)
    if (ControlOf(this, id) != nullptr) SetControlText(this, id, text);
  const bool finisher = settings.DeviceOptions.Finisher == 1;
  for (const int id : {finisher ? kFinisherTrayList : kOutputTrayList, kStapleList, kPunchList})
    if (ControlOf(this, id) != nullptr) FillComboFromList(this, id, 0);
  Refresh();
  if (finisher) {
    DestroyControls(this, {1274, 1277, kCrissCrossOn, kCrissCrossOff, kOutputTrayList});
  } else {
    DestroyControls(this, {1257, 1260, kShiftOn, kShiftOff, kFinisherTrayList});
    // Without a finisher the tray can be chosen only when the two-bin tray is fitted.
    EnableControl(this, kOutputTrayList, settings.DeviceOptions.TwoBinTray == 1);
  }
  EnableControl(this, kStaple, finisher);
  EnableControl(this, kStapleList, finisher);
  EnableControl(this, kPunch, settings.DeviceOptions.PunchUnit == 1);
  EnableControl(this, kPunchList, settings.DeviceOptions.PunchUnit == 1);

  // A control's object name is its id in decimal, which turns back into the command number here.
  // clicked and activated come from the user alone, so the changes Refresh makes do not run
  // Command.
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    connect(button, &QAbstractButton::clicked, this, [this, button] { Command(button->objectName().toInt()); });
  for (QComboBox* combo : findChildren<QComboBox*>())
    connect(combo, &QComboBox::activated, this, [this, combo] { Command(combo->objectName().toInt()); });
  for (const TooltipRow& row : TooltipRows(TooltipPage::Destination)) AddControlTooltip(this, row);
}

// Safe to call at any time after filling: it reads the settings and changes only controls. The
// finisher option picks the pair and tray list, as in Initialise.
void DestinationPage::Refresh() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  const driverrecord::PrinterData& settings = context->settings;
  const driverrecord::PaperSettings& paper = settings.PaperSettings;
  const driverrecord::DestinationSettings& destination = settings.DestinationSettings;
  CheckPair(this, kSortOn, paper.Sort == 1);
  if (settings.DeviceOptions.Finisher == 1)
    CheckPair(this, kShiftOn, paper.Shift == 1);
  else
    CheckPair(this, kCrissCrossOn, paper.CrissCross == 1);
  // A stored tray that the list does not offer falls back to 0; the staple and punch positions
  // below fall back to 1.
  SelectIn(this, settings.DeviceOptions.Finisher == 1 ? kFinisherTrayList : kOutputTrayList, paper.OutputTray, 0);
  if (auto* staple = ControlOf<QCheckBox>(this, kStaple)) staple->setChecked(destination.Staple.On == 1);
  EnableControl(this, kStapleList, destination.Staple.On == 1);
  SelectIn(this, kStapleList, destination.Staple.Position, 1);
  if (auto* punch = ControlOf<QCheckBox>(this, kPunch)) punch->setChecked(destination.Punch.On == 1);
  EnableControl(this, kPunchList, destination.Punch.On == 1);
  SelectIn(this, kPunchList, destination.Punch.Position, 1);
}

// `field` must belong to the settings of Context(), because the rule works on that record and has
// to see the new value. Clicking the button already chosen changes nothing and reports nothing.
void DestinationPage::OnOffChanged(int onId, INT& field, INT (*rule)(RuleRecord)) {
  const INT on = IsChecked(this, onId) ? 1 : 0;
  if (on == field) return;
  field = on;
  // A nonzero answer from the rule calls for a redraw, as other settings may now differ from what
  // is shown.
  if (rule(&Context()->settings) != 0) Refresh();
  Changed();
}

void DestinationPage::Command(int id) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  driverrecord::PrinterData& settings = context->settings;
  driverrecord::PaperSettings& paper = settings.PaperSettings;
  driverrecord::DestinationSettings& destination = settings.DestinationSettings;
  switch (id) {
    case kSortOn:
    case kSortOff:
      // Both buttons of a pair lead here, and the state is read from On alone: clicking Off leaves
      // On unchecked and stores 0.
      OnOffChanged(kSortOn, paper.Sort, &OnSortChanged);
      return;
    case kShiftOn:
    case kShiftOff:
      OnOffChanged(kShiftOn, paper.Shift, &OnShiftChanged);
      return;
    case kCrissCrossOn:
    case kCrissCrossOff:
      OnOffChanged(kCrissCrossOn, paper.CrissCross, &OnCrissCrossChanged);
      return;
    case kOutputTrayList:
    case kFinisherTrayList: {
      const INT chosen = GetComboSelection(this, id);
      // Picking the entry already in effect ends here, before the rule runs or a change is
      // reported.
      if (chosen == paper.OutputTray) return;
      paper.OutputTray = chosen;
      if (OnOutputTrayChanged(&settings) != 0) Refresh();
      break;
    }
    case kStaple:
    case kPunch: {
      const bool staple = id == kStaple;
      (staple ? destination.Staple.On : destination.Punch.On) = IsChecked(this, id) ? 1 : 0;
      staple ? OnStapleChanged(&settings) : OnPunchChanged(&settings);
      // Refreshes whatever the rule returns, because the position list is enabled or disabled with
      // its check box.
      Refresh();
      break;
    }
    case kStapleList:
    case kPunchList: {
      // A reference, so the assignment below lands in the settings before the rule reads them.
      INT& position = id == kStapleList ? destination.Staple.Position : destination.Punch.Position;
      const INT chosen = GetComboSelection(this, id);
      if (chosen == position) return;
      position = chosen;
      if ((id == kStapleList ? OnStapleChanged(&settings) : OnPunchChanged(&settings)) != 0) Refresh();
      break;
    }
    case kRestoreDefaults: {
      ReadCountryCode();
      // Defaults are built in a separate record and only this page's fields are copied, so the
      // copying leaves the other pages' settings alone. The rules run afterwards, once all the
      // fields are in place.
      driverrecord::PrinterData defaults{};
      DefaultPrinterData(defaults);
      paper.Sort = defaults.PaperSettings.Sort;
      paper.CrissCross = defaults.PaperSettings.CrissCross;
      paper.Shift = defaults.PaperSettings.Shift;
      paper.OutputTray = defaults.PaperSettings.OutputTray;
      destination = defaults.DestinationSettings;
      OnSortChanged(&settings);
      OnBindingEdgeChanged(&settings);
      DefaultsRestored({kSortOff});
      return;
    }
    case kAbout:
      ShowAboutDialog(*this);
      return;
    default:
      return;
  }
  // Reached by the tray, staple and punch cases through break; the On/Off pairs report their
  // change in OnOffChanged and return.
  Changed();
}

QWidget* MakeDestinationPage(QWidget* parent) { return new DestinationPage(parent); }

// The page handles no message of its own; the shared runner gets each one together with this
// page's help context.
INT_PTR DestinationPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDocumentPage(window, message, wParam, lParam, kHelpContext);
}

}  // namespace qx71xpui
