/*
 * Shows the queue's device user and the secure printing switch, and carries out the page's
 * buttons. Every button click arrives in Command, which changes the settings or calls the device
 * user functions, then runs Refresh and reports the change. Refresh is more than display: it
 * reloads the user from the authentication library and switches secure printing off when no usable
 * user is left. It therefore has to run after each change of user.
 */
#include "extended_functions_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "device_user.h"
#include "dialog_toolkit.h"
#include "picture_panel.h"
#include "platform/dialog_units.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1005;
constexpr int kRestoreDefaults = 1003;
constexpr int kAbout = 1002;
constexpr int kSelectUser = 1654;
constexpr int kCancelSelection = 1655;
constexpr int kSecurePrintIcon = 1657;
constexpr int kSecurePrintOn = 1658;
constexpr int kSecurePrintOff = 1659;

}  // namespace

ExtendedFunctionsPage::ExtendedFunctionsPage(QWidget* parent) : DocumentPage(parent) {
  setObjectName("ExtendedFunctionsPage");
  setWindowTitle("Extended Functions");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 252, 218).size());
  MakeTextControl<QGroupBox>(this, 1651, "User Authentication", 7, 7, 238, 62);
  MakePicture(this, 1652, 14, 20, 20, 20);
  MakeTextControl<QLabel>(this, 1653, "No user selected.", 42, 22, 196, 10);
  MakeTextControl<QPushButton>(this, kSelectUser, "Select &User ...", 42, 44, 92, 14);
  MakeTextControl<QPushButton>(this, kCancelSelection, "&Cancel Selection", 140, 44, 92, 14);
  auto* secure = MakeTextControl<QGroupBox>(this, 1656, "&Secure Printing", 7, 76, 238, 34);
  MakePicture(this, kSecurePrintIcon, 14, 88, 16, 16);
  MakeTextControl<QRadioButton>(this, kSecurePrintOn, "On", 44, 92, 50, 10);
  MakeTextControl<QRadioButton>(this, kSecurePrintOff, "Off", 96, 92, 50, 10);
  GroupRadioButtons(this, {kSecurePrintOn, kSecurePrintOff});
  // Focus given to the group box, which cannot use it itself, goes on to the "On" button.
  secure->setFocusProxy(ControlOf(this, kSecurePrintOn));
  MakeTextControl<QPushButton>(this, kRestoreDefaults, "Restore &Defaults", 100, 200, 75, 14);
  MakeTextControl<QPushButton>(this, kAbout, "A&bout ...", 180, 200, 65, 14);
  AddPreviewPanels(this);
  // One handler serves push buttons and radio buttons alike; the object name supplies the id for
  // Command's switch.
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    connect(button, &QAbstractButton::clicked, this, [this, button] { Command(button->objectName().toInt()); });
}

void ExtendedFunctionsPage::Initialise() {
  if (Context() == nullptr) return;
  static constexpr std::pair<int, UINT> kTexts[] = {
      {1651, 12150},  {1653, 12151},           {kSelectUser, 12152},     {kCancelSelection, 12153},
      {1656, 12154},  {kSecurePrintOn, 11007}, {kSecurePrintOff, 11008}, {kRestoreDefaults, 11005},
      {kAbout, 11006}};
  for (const auto& [id, text] : kTexts) SetControlText(this, id, text);
  // Follows the loop because it replaces the text of label 1653 with the stored user's name, if
  // there is one.
  Refresh();
  for (const TooltipRow& row : TooltipRows(TooltipPage::ExtendedFunctions)) AddControlTooltip(this, row);
}

void ExtendedFunctionsPage::Refresh() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  const DeviceUserState user = ShowDeviceUser(*this, *context);
  driverrecord::AuthUserInfo& info = context->settings.AuthUserInfo;
  const bool secureAllowed = user.supported && user.named;
  // Written to the settings and not just shown, so that a job cannot keep secure printing after
  // its user is gone.
  if (!secureAllowed) info.SecurePrint = 0;
  EnableControl(this, kSecurePrintOn, secureAllowed);
  EnableControl(this, kSecurePrintOff, secureAllowed);
  // Any value other than 1 appears as "Off". setChecked emits no `clicked`, so this does not lead
  // back into Command.
  ControlOf<QRadioButton>(this, info.SecurePrint == 1 ? kSecurePrintOn : kSecurePrintOff)->setChecked(true);
  RefreshPictures(this);
}

// Cases that changed something leave by `break` and reach Refresh and Changed; a `return` marks a
// cancelled dialog, an unchanged value or a case that finishes by itself.
void ExtendedFunctionsPage::Command(int id) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  driverrecord::AuthUserInfo& info = context->settings.AuthUserInfo;
  switch (id) {
    case kSelectUser:
      if (!SelectDeviceUser(*this, *context)) return;
      break;
    case kCancelSelection:
      if (!CancelDeviceUser(*this, *context)) return;
      break;
    case kSecurePrintOn:
    case kSecurePrintOff: {
      // Both ids read the state of the "On" button, which the click has already updated. Clicking
      // the selected button again yields the stored value and reports no change.
      const INT secure = ControlOf<QRadioButton>(this, kSecurePrintOn)->isChecked() ? 1 : 0;
      if (secure == info.SecurePrint) return;
      info.SecurePrint = secure;
      break;
    }
    case kRestoreDefaults: {
      // The selected user stays; only secure printing returns to its default.
      ReadCountryCode();
      info.SecurePrint = 0;
      DefaultsRestored({kSelectUser});
      return;
    }
    case kAbout:
      ShowAboutDialog(*this);
      return;
    default:
      return;
  }
  Refresh();
  Changed();
}

QWidget* MakeExtendedFunctionsPage(QWidget* parent) { return new ExtendedFunctionsPage(parent); }

// The shared document page procedure handles the messages; this page contributes only its help
// context.
INT_PTR ExtendedFunctionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDocumentPage(window, message, wParam, lParam, kHelpContext);
}

}  // namespace qx71xpui
