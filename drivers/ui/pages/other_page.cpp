/*
 * Shows two check boxes that decide whether an application's own duplex and collate settings are
 * used, kept in context->settings.AuthUserInfo. Clicks go to Command by control id and are written
 * to the settings at once, while Refresh carries the settings back to the boxes. Initialise sets
 * texts and tooltips first and then calls Refresh. All three need a sheet context and do nothing
 * without one.
 */
#include "other_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "dialog_toolkit.h"
#include "picture_panel.h"
#include "platform/dialog_units.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1109;
constexpr int kRestoreDefaults = 1001;
constexpr int kAbout = 1002;
constexpr int kAppDuplex = 1672;
constexpr int kAppCollate = 1673;

}  // namespace

OtherPage::OtherPage(QWidget* parent) : DocumentPage(parent) {
  setObjectName("OtherPage");
  setWindowTitle("Other");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 252, 218).size());
  MakeTextControl<QGroupBox>(this, 1671, "Application Settings", 7, 7, 238, 44);
  MakeTextControl<QCheckBox>(this, kAppDuplex, "&Enable duplex setting of the application", 14, 20, 220, 10);
  MakeTextControl<QCheckBox>(this, kAppCollate, "&Enable collate setting of the application", 14, 34, 220, 10);
  MakeTextControl<QPushButton>(this, kRestoreDefaults, "Restore &Defaults", 100, 200, 75, 14);
  MakeTextControl<QPushButton>(this, kAbout, "A&bout ...", 180, 200, 65, 14);
  AddPreviewPanels(this);
  // The id is read back from the object name, so a button must be made before this loop and carry
  // a numeric name to reach Command.
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    connect(button, &QAbstractButton::clicked, this, [this, button] { Command(button->objectName().toInt()); });
}

void OtherPage::Initialise() {
  if (Context() == nullptr) return;
  SetControlText(this, 1671, 12600);
  SetControlText(this, kAppDuplex, 12601);
  SetControlText(this, kAppCollate, 12602);
  SetControlText(this, kRestoreDefaults, 11005);
  SetControlText(this, kAbout, 11006);
  for (const TooltipRow& row : TooltipRows(TooltipPage::Other)) AddControlTooltip(this, row);
  Refresh();
}

// Any nonzero value shows as checked. setChecked does not emit clicked, so a refresh is not
// mistaken for a change by the user.
void OtherPage::Refresh() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  const driverrecord::AuthUserInfo& info = context->settings.AuthUserInfo;
  ControlOf<QCheckBox>(this, kAppDuplex)->setChecked(info.AppDuplex != 0);
  ControlOf<QCheckBox>(this, kAppCollate)->setChecked(info.AppCollate != 0);
}

void OtherPage::Command(int id) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  driverrecord::AuthUserInfo& info = context->settings.AuthUserInfo;
  switch (id) {
    // The box has already switched when clicked arrives, so isChecked gives the new state. The id
    // picks the field to write, and one body serves both boxes.
    case kAppDuplex:
    case kAppCollate:
      (id == kAppDuplex ? info.AppDuplex : info.AppCollate) = ControlOf<QCheckBox>(this, id)->isChecked() ? 1 : 0;
      Changed();
      return;
    case kRestoreDefaults: {
      ReadCountryCode();
      // Both settings default to off. They are cleared before DefaultsRestored is called, so
      // whatever follows from that call already finds the new values.
      info.AppDuplex = 0;
      info.AppCollate = 0;
      DefaultsRestored({kAppDuplex});
      return;
    }
    case kAbout:
      ShowAboutDialog(*this);
      return;
    default:
      return;
  }
}

QWidget* MakeOtherPage(QWidget* parent) { return new OtherPage(parent); }

INT_PTR OtherPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDocumentPage(window, message, wParam, lParam, kHelpContext);
}

}  // namespace qx71xpui
