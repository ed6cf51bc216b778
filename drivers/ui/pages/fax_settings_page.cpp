/*
 * Builds the page for the fax screen's mode, the job type and the sent documents list, and keeps
 * its controls in step with context.faxSettings. The constructor makes the controls under numeric
 * ids and sends each button's click to Command with that id. Command stores the choice in
 * ExtendedSettings, calls UpdateFaxSettingsPage where other controls depend on it, and reports
 * Changed. UpdateFaxSettingsPage works from the settings to the controls but may correct the
 * settings on the way, so a value stored just before the call can differ after it. Initialise and
 * Refresh go through the same function and do nothing without a sheet context.
 */
#include "fax_settings_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

#include "device_user.h"
#include "dialog_toolkit.h"
#include "picture_panel.h"
#include "platform/dialog_units.h"
#include "user_binding.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1007;
constexpr int kRestoreDefaults = 1003;
constexpr int kAbout = 1002;
constexpr int kSelectUser = 1654;
constexpr int kCancelSelection = 1655;
constexpr int kModeGroup = 1601;
constexpr int kSimpleMode = 1602;
constexpr int kAdvancedMode = 1603;
constexpr int kJobTypeGroup = 1604;
constexpr int kSend = 1605;
constexpr int kSaveInUserBox = 1606;
constexpr int kSaveInSharedBox = 1607;
constexpr int kSentListGroup = 1608;
constexpr int kSentListOn = 1609;
constexpr int kSentListOff = 1610;
constexpr int kJobTypePicture = 1612;
constexpr int kSentListPicture = 1613;
// The stored user's option flag that keeps the user out of the user box.
constexpr DWORD kNoUserBox = 0x1;

// A missing button counts as unchecked, so the callers in Command then fall to the last value of
// their choice.
bool IsChecked(QWidget* page, int id) {
  auto* button = ControlOf<QAbstractButton>(page, id);
  return button != nullptr && button->isChecked();
}

// The button must exist, as there is no null test. setChecked does not emit clicked, so bringing
// the page up to date never runs Command again.
void Check(QWidget* page, int id) { ControlOf<QRadioButton>(page, id)->setChecked(true); }

}  // namespace

FaxSettingsPage::FaxSettingsPage(QWidget* parent) : DocumentPage(parent) {
  setObjectName("FaxSettingsPage");
  setWindowTitle("Fax Settings");
  // The buttons follow the groups; the preview panels then take their row below them.
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 373, 236).size());
  MakeTextControl<QGroupBox>(this, 1651, "User Authentication", 7, 7, 359, 62);
  MakePicture(this, 1652, 14, 20, 20, 20);
  MakeTextControl<QLabel>(this, 1653, "User:", 42, 22, 316, 10);
  MakeTextControl<QPushButton>(this, kSelectUser, "Select &User ...", 42, 44, 92, 14);
  MakeTextControl<QPushButton>(this, kCancelSelection, "&Cancel Selection", 140, 44, 92, 14);

  auto* mode = MakeTextControl<QGroupBox>(this, kModeGroup, "&Mode", 7, 76, 359, 30);
  MakeTextControl<QRadioButton>(this, kSimpleMode, "Simple Mode", 42, 90, 120, 10);
  MakeTextControl<QRadioButton>(this, kAdvancedMode, "Advanced Mode", 170, 90, 120, 10);
  // Each set of radio buttons gets its own group, so that a choice in one leaves the other two
  // sets alone.
  GroupRadioButtons(this, {kSimpleMode, kAdvancedMode});
  mode->setFocusProxy(ControlOf(this, kAdvancedMode));

  auto* jobType = MakeTextControl<QGroupBox>(this, kJobTypeGroup, "&Job Type", 7, 113, 359, 58);
  MakePicture(this, kJobTypePicture, 14, 126, 32, 32);
  MakeTextControl<QRadioButton>(this, kSend, "Send", 56, 126, 150, 10);
  MakeTextControl<QRadioButton>(this, kSaveInUserBox, "Save in user box", 56, 140, 150, 10);
  MakeTextControl<QRadioButton>(this, kSaveInSharedBox, "Save in shared box", 56, 154, 150, 10);
  GroupRadioButtons(this, {kSend, kSaveInUserBox, kSaveInSharedBox});
  jobType->setFocusProxy(ControlOf(this, kSend));

  auto* sentList = MakeTextControl<QGroupBox>(this, kSentListGroup, "&Show sent documents list", 7, 178, 359, 34);
  MakePicture(this, kSentListPicture, 14, 190, 16, 16);
  MakeTextControl<QRadioButton>(this, kSentListOn, "On", 56, 194, 50, 10);
  MakeTextControl<QRadioButton>(this, kSentListOff, "Off", 110, 194, 50, 10);
  GroupRadioButtons(this, {kSentListOn, kSentListOff});
  sentList->setFocusProxy(ControlOf(this, kSentListOn));

  MakeTextControl<QPushButton>(this, kRestoreDefaults, "Restore &Defaults", 220, 218, 75, 14);
  MakeTextControl<QPushButton>(this, kAbout, "A&bout ...", 301, 218, 65, 14);
  AddPreviewPanels(this);
  // The object name holds the control's id as decimal text, so "1605" reaches Command as kSend. A
  // name that is not a number gives 0, which Command ignores. The loop must come after the last
  // button is made, since a button added later would not be connected.
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    connect(button, &QAbstractButton::clicked, this, [this, button] { Command(button->objectName().toInt()); });
}

void FaxSettingsPage::Initialise() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  static constexpr std::pair<int, UINT> kTexts[] = {
      {1651, 12150},        {1653, 12151},           {kSelectUser, 12152},      {kCancelSelection, 12153},
      {kModeGroup, 12100},  {kSimpleMode, 12102},    {kAdvancedMode, 12103},    {kJobTypeGroup, 12104},
      {kSend, 12105},       {kSaveInUserBox, 12106}, {kSaveInSharedBox, 12107}, {kSentListGroup, 12108},
      {kSentListOn, 11007}, {kSentListOff, 11008},   {kRestoreDefaults, 11005}, {kAbout, 11006}};
  for (const auto& [id, text] : kTexts) SetControlText(this, id, text);
  UpdateFaxSettingsPage(*this, *context, true);
}

void FaxSettingsPage::Refresh() {
  if (SheetContext* context = Context()) UpdateFaxSettingsPage(*this, *context, true);
}

// The steps run in a fixed order because each builds on the one before: the user decides whether
// Simple Mode may stay, the mode decides whether the job type can be chosen, and mode and job type
// together decide whether the sent list can. Each setting is corrected before its radio button is
// checked.
void UpdateFaxSettingsPage(SheetPage& page, SheetContext& context, bool redraw) {
  driverrecord::fax::PrinterData& record = context.faxSettings;
  driverrecord::ExtendedSettings& extended = record.ExtendedSettings;
  const DeviceUserState user = ShowDeviceUser(page, context);

  // Simple Mode needs a user.
  const bool userKnown = user.supported && user.named;
  // This changes the working settings, not just the display: without a known user a FaxBrowser of
  // 1 becomes 0, and the tests below then take the page as being in Advanced Mode.
  if (!userKnown) extended.FaxBrowser = 0;
  EnableControl(&page, kSimpleMode, userKnown);
  Check(&page, extended.FaxBrowser == 1 ? kSimpleMode : kAdvancedMode);

  // In Advanced Mode the stored user's option flags may keep the user out of the user box.
  const bool advanced = extended.FaxBrowser != 1;
  bool userBoxAllowed = true;
  DWORD flags = 0;
  // The flags count only if the call succeeds; on failure the user box stays allowed. Other bits
  // are ignored: flags of 0x3 still contain 0x1 and bar the box, while 0x2 does not.
  if (advanced && GetAuthUserOptionFlags(context.printerName, flags) && (flags & kNoUserBox) != 0) {
    userBoxAllowed = false;
    // A job type that is no longer allowed falls back to Send before the buttons are set, so the
    // disabled button is not left checked.
    if (extended.FaxItem == 1) extended.FaxItem = 0;
  }
  for (const int id : {kJobTypeGroup, kSend, kSaveInSharedBox}) EnableControl(&page, id, advanced);
  EnableControl(&page, kSaveInUserBox, advanced && userBoxAllowed);
  Check(&page, extended.FaxItem == 0 ? kSend : extended.FaxItem == 1 ? kSaveInUserBox : kSaveInSharedBox);
  if (redraw) ControlOf(&page, kJobTypePicture)->update();

  // The list applies to Send alone, so a FaxItem of 2 disables it even in Advanced Mode.
  // FaxTxDocList keeps its value meanwhile and is shown again, though disabled.
  const bool sentList = advanced && extended.FaxItem == 0 && userBoxAllowed;
  for (const int id : {kSentListGroup, kSentListOn, kSentListOff}) EnableControl(&page, id, sentList);
  Check(&page, extended.FaxTxDocList == 1 ? kSentListOn : kSentListOff);

  RefreshPictures(&page);
}

void FaxSettingsPage::Command(int id) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  driverrecord::ExtendedSettings& extended = context->faxSettings.ExtendedSettings;
  switch (id) {
    case kRestoreDefaults: {
      // Zero is the default of the whole ExtendedSettings block: the page then shows Advanced Mode
      // (FaxBrowser 0), Send (FaxItem 0) and Off (FaxTxDocList 0). A new field in that block is
      // cleared here too.
      std::memset(&extended, 0, sizeof extended);
      DefaultsRestored({kSelectUser, kAdvancedMode});
      return;
    }
    case kAbout:
      ShowAboutDialog(*this);
      return;
    case kSimpleMode:
    case kAdvancedMode: {
      const INT browser = IsChecked(this, kSimpleMode) ? 1 : 0;
      // clicked also arrives when the button was already checked. Comparing with the stored value
      // keeps such a click from being reported as a change.
      if (browser == extended.FaxBrowser) return;
      extended.FaxBrowser = browser;
      UpdateFaxSettingsPage(*this, *context, false);
      Changed();
      return;
    }
    case kSend:
    case kSaveInUserBox:
    case kSaveInSharedBox: {
      const INT item = IsChecked(this, kSend) ? 0 : IsChecked(this, kSaveInUserBox) ? 1 : 2;
      if (item == extended.FaxItem) return;
      extended.FaxItem = item;
      UpdateFaxSettingsPage(*this, *context, true);
      Changed();
      return;
    }
    case kSentListOn:
    case kSentListOff: {
      const INT list = IsChecked(this, kSentListOn) ? 1 : 0;
      if (list == extended.FaxTxDocList) return;
      extended.FaxTxDocList = list;
      // No other control depends on this choice, so repainting its picture is enough and the full
      // update is left out.
      ControlOf(this, kSentListPicture)->update();
      Changed();
      return;
    }
    case kSelectUser:
      // A false result ends the command here, with neither an update nor a report of a change.
      if (!SelectDeviceUser(*this, *context)) return;
      UpdateFaxSettingsPage(*this, *context, true);
      Changed();
      return;
    case kCancelSelection:
      if (!CancelDeviceUser(*this, *context)) return;
      UpdateFaxSettingsPage(*this, *context, true);
      Changed();
      return;
    default:
      return;
  }
}

QWidget* MakeFaxSettingsPage(QWidget* parent) { return new FaxSettingsPage(parent); }

INT_PTR FaxSettingsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDocumentPage(window, message, wParam, lParam, kHelpContext);
}

}  // namespace qx71xpui
