/*
 * Builds the property page for combining pages, duplex, booklet and binding, and keeps its
 * controls in step with the layout settings held in the sheet context. The constructor places the
 * controls and routes user actions to Command by control id. Initialise fills the texts and lists,
 * which Refresh then needs in order to select entries. Command stores a new value in the context,
 * lets a rule adjust the settings that depend on it, then has Refresh show the outcome and Changed
 * report it. Initialise, Refresh and Command return at once when there is no context.
 */
#include "page_layout_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "dialog_toolkit.h"
#include "picture_panel.h"
#include "layout_dialogs.h"
#include "platform/message_box.h"
#include "platform/dialog_units.h"
#include "platform/window_messages.h"
#include "queue_data.h"
#include "selection_lists.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1001;
constexpr int kRestoreDefaults = 1001;
constexpr int kAbout = 1002;
constexpr int kSeparatorLine = 1153;
constexpr int kCombineAdvanced = 1152;
constexpr int kNone = 1160;
constexpr int kDuplex = 1161;
constexpr int kBindingAdvanced = 1166;
constexpr UINT kLayoutSettingsDialog = 108;
constexpr UINT kMarginDialog = 110;
constexpr UINT kDuplexMarginDialog = 111;

}  // namespace

PageLayoutPage::PageLayoutPage(QWidget* parent) : DocumentPage(parent) {
  setObjectName("PageLayoutPage");
  setWindowTitle("Page Layout");
  // The page is 252 dialog units wide, so a group 238 wide at x = 7 leaves 7 units free on the
  // right as well.
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 252, 218).size());
  auto* combineGroup = MakeTextControl<QGroupBox>(this, 1151, "Combi&ne", 7, 7, 238, 50);
  MakePicture(this, 1155, 14, 20, 24, 24);
  auto* combine = MakeControl<QComboBox>(this, kCombineList, 44, 20, 100, 14);
  // The group box carries the mnemonic but takes no input, so focus given to it is passed on to
  // the combo box.
  combineGroup->setFocusProxy(combine);
  MakePicture(this, 1168, 214, 20, 24, 24);
  MakeTextControl<QPushButton>(this, kCombineAdvanced, "Ad&vanced ...", 150, 20, 60, 14);
  MakeTextControl<QCheckBox>(this, kSeparatorLine, "Pr&int Separator Line", 44, 40, 150, 10);

  auto* duplexGroup = MakeTextControl<QGroupBox>(this, 1156, "Duple&x/Booklet", 7, 60, 238, 58);
  MakePicture(this, 1157, 14, 72, 24, 24);
  MakePicture(this, 1158, 150, 72, 24, 24);
  MakePicture(this, 1159, 214, 72, 24, 24);
  auto* none = MakeTextControl<QRadioButton>(this, kNone, "None", 44, 74, 50, 10);
  duplexGroup->setFocusProxy(none);
  MakeTextControl<QRadioButton>(this, kDuplex, "Duplex", 96, 74, 50, 10);
  auto* bookletLabel = MakeTextControl<QLabel>(this, 1162, "Booklet Printin&g:", 44, 98, 66, 10);
  auto* booklet = MakeControl<QComboBox>(this, kBookletList, 112, 96, 98, 14);
  bookletLabel->setBuddy(booklet);

  auto* bindingGroup = MakeTextControl<QGroupBox>(this, 1164, "Binding Positi&on", 7, 121, 238, 34);
  MakePicture(this, 1167, 14, 132, 18, 18);
  MakePicture(this, 1169, 214, 132, 18, 18);
  auto* binding = MakeControl<QComboBox>(this, kBindingList, 44, 134, 100, 14);
  bindingGroup->setFocusProxy(binding);
  MakeTextControl<QPushButton>(this, kBindingAdvanced, "Advanc&ed ...", 150, 133, 60, 14);

  MakeTextControl<QPushButton>(this, kRestoreDefaults, "Restore &Defaults", 100, 200, 75, 14);
  MakeTextControl<QPushButton>(this, kAbout, "A&bout ...", 180, 200, 65, 14);
  AddPreviewPanels(this);

  // An object name holds the control's numeric id, so toInt yields the case for Command. The loops
  // have to follow the creation of the controls, because findChildren sees only those that already
  // exist.
  for (QPushButton* button : findChildren<QPushButton*>())
    connect(button, &QPushButton::clicked, this, [this, button] { Command(button->objectName().toInt()); });
  for (QRadioButton* radio : findChildren<QRadioButton*>())
    connect(radio, &QRadioButton::clicked, this, [this, radio] { Command(radio->objectName().toInt()); });
  // clicked and activated report user actions, not setChecked or a selection made in code, so
  // Refresh can set these controls without re-entering Command.
  connect(ControlOf<QCheckBox>(this, kSeparatorLine), &QCheckBox::clicked, this, [this] { Command(kSeparatorLine); });
  for (QComboBox* combo : findChildren<QComboBox*>())
    connect(combo, &QComboBox::activated, this, [this, combo] { Command(combo->objectName().toInt()); });
}

void PageLayoutPage::Initialise() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  const driverrecord::LayoutSettings& layout = context->settings.LayoutSettings;
  SetControlText(this, 1151, 11151);
  SetControlText(this, 1153, 11153);
  SetControlText(this, 1152, 11152);
  SetControlText(this, 1156, 11154);
  SetControlText(this, 1160, 11155);
  SetControlText(this, 1161, 11156);
  SetControlText(this, 1162, 11157);
  SetControlText(this, 1164, 11158);
  SetControlText(this, 1166, 11159);
  SetControlText(this, 1001, 11005);
  SetControlText(this, 1002, 11006);
  FillComboFromList(this, kCombineList, layout.NupLayout);
  FillComboFromList(this, kBookletList, layout.Booklet);
  FillComboFromList(this, kBindingList, layout.BindingSide);
  Refresh();
  // Refresh leaves the enabled state of these two radio buttons alone, so what is set here from
  // the installed duplex unit stays in force.
  const bool duplexUnit = context->settings.DeviceOptions.DuplexUnit != 0;
  EnableControl(this, kNone, duplexUnit);
  EnableControl(this, kDuplex, duplexUnit);
}

void PageLayoutPage::Refresh() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  driverrecord::PrinterData& settings = context->settings;
  driverrecord::LayoutSettings& layout = settings.LayoutSettings;
  const bool layoutFeatures = !IsLayoutFreePort(context->port);
  // On a port without layout features this changes the stored settings, not just the display, and
  // it comes first so that the lines below show the cleared values. Zoom is in tenths of a
  // percent: 1000 is 100 %.
  if (!layoutFeatures) {
    settings.PaperSettings.Zoom = 1000;
    settings.PaperSettings.FitToPaper = 0;
    layout.NupLayout = 0;
    layout.SeparatorLine = 0;
    layout.Booklet = 0;
  }
  SelectComboValue(ControlOf<QComboBox>(this, kCombineList), layout.NupLayout, 0);
  EnableControl(this, kCombineList, layoutFeatures);
  ControlOf<QCheckBox>(this, kSeparatorLine)->setChecked(layout.SeparatorLine != 0);
  EnableControl(this, kSeparatorLine, layout.NupLayout != 0);
  EnableControl(this, kCombineAdvanced, layout.NupLayout != 0);
  // Any nonzero Duplex selects the Duplex button. Checking one button clears the other, as they
  // are the only two radio buttons on the page.
  ControlOf<QRadioButton>(this, layout.Duplex != 0 ? kDuplex : kNone)->setChecked(true);
  SelectComboValue(ControlOf<QComboBox>(this, kBookletList), layout.Booklet, 0);
  // Booklet can be chosen only with duplex on, and a booklet in turn disables the binding margin
  // dialog below.
  EnableControl(this, kBookletList, layoutFeatures && layout.Duplex != 0);
  SelectComboValue(ControlOf<QComboBox>(this, kBindingList), layout.BindingSide, 1);
  EnableControl(this, kBindingAdvanced, layout.Booklet == 0);
}

void PageLayoutPage::Command(int id) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  driverrecord::LayoutSettings& layout = context->settings.LayoutSettings;
  // The rules get a pointer to the same settings that layout refers to, so a new value must be
  // stored before its rule is called.
  const RuleRecord rules(&context->settings);
  switch (id) {
    case kRestoreDefaults: {
      ReadCountryCode();
      driverrecord::PrinterData defaults{};
      DefaultPrinterData(defaults);
      // Assigning through the reference replaces the whole layout group in the context. This case
      // ends in DefaultsRestored and skips the shared Refresh and Changed at the bottom.
      layout = defaults.LayoutSettings;
      OnCombineChanged(rules);
      OnBindingEdgeChanged(rules);
      DefaultsRestored({kCombineList});
      return;
    }
    case kAbout:
      ShowAboutDialog(*this);
      return;
    case kCombineAdvanced:
      if (RunPageDialog(*this, kLayoutSettingsDialog, &LayoutSettingsDlgProc) != IDOK) return;
      Changed();
      return;
    case kBindingAdvanced:
      // Both dialogs share one procedure; the duplex state only selects the template, 111 with
      // duplex and 110 without.
      if (RunPageDialog(*this, layout.Duplex != 0 ? kDuplexMarginDialog : kMarginDialog, &BindingMarginDlgProc) != IDOK)
        return;
      Changed();
      return;
    case kSeparatorLine:
      layout.SeparatorLine = ControlOf<QCheckBox>(this, kSeparatorLine)->isChecked() ? 1 : 0;
      break;
    case kNone:
    case kDuplex: {
      // Either button leads here, and the state of the Duplex button alone decides the value.
      // Clicking the button that is already selected gives the stored value and ends without a
      // change.
      const INT duplex = ControlOf<QRadioButton>(this, kDuplex)->isChecked() ? 1 : 0;
      if (duplex == layout.Duplex) return;
      layout.Duplex = duplex;
      OnDuplexChanged(rules);
      break;
    }
    case kCombineList:
    case kBookletList:
    case kBindingList: {
      // The reference binds to the field behind the list that was used, so one comparison and one
      // assignment serve all three lists.
      INT& value = id == kCombineList ? layout.NupLayout : id == kBookletList ? layout.Booklet : layout.BindingSide;
      const INT chosen = GetComboSelection(this, id);
      if (chosen == value) return;
      value = chosen;
      if (id == kCombineList)
        OnCombineChanged(rules);
      else if (id == kBookletList)
        OnBookletChanged(rules);
      else
        OnBindingEdgeChanged(rules);
      break;
    }
    default:
      return;
  }
  // Cases that break have altered a setting, and a rule may have altered others, so the whole page
  // is shown again before the change is reported.
  Refresh();
  Changed();
}

QWidget* MakePageLayoutPage(QWidget* parent) { return new PageLayoutPage(parent); }

INT_PTR PageLayoutPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDocumentPage(window, message, wParam, lParam, kHelpContext);
}

}  // namespace qx71xpui
