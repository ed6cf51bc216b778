/*
 * Runs two small modal dialogs over the paper settings: a check box for the graphic enhanced mode
 * and a list of paper sources for the cover sheet. The constructors lay out the controls, and the
 * dialog procedures load them from GroupsOf(*context).PaperSettings on WM_INITDIALOG and write
 * them back on IDOK. IDCANCEL closes a dialog without writing. The source list is built from the
 * device's options each time its dialog opens, and its entries carry the source value that is
 * later stored.
 */
#include "option_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include <algorithm>

#include "dialog_toolkit.h"
#include "platform/dialog_units.h"
#include "platform/message_box_window.h"
#include "platform/window_messages.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "selection_lists.h"

namespace qx71xpui {

namespace {

constexpr int kGraphicEnhanced = 1701;
constexpr int kSourceTitle = 1901;
constexpr int kCoverSource = 1902;
constexpr int kSeparator = 1905;

void AddTooltips(QWidget* dialog, TooltipPage page) {
  for (const TooltipRow& row : TooltipRows(page)) AddControlTooltip(dialog, row);
}

}  // namespace

// Goes through a fixed table of sources, keeps those the device offers and looks up each one's
// text by value in the paper source list. The order of the table is therefore the order shown,
// whatever the order of the looked-up list.
void FillCoverSourceList(QWidget* window, const SettingGroups& record) {
  auto* combo = ControlOf<QComboBox>(window, kCoverSource);
  if (combo == nullptr) return;
  const driverrecord::DeviceOptions& options = record.DeviceOptions;
  // Source 6 is offered only when BypassTray is exactly 1, whereas any nonzero value is enough for
  // the cassettes and the cabinet. Source 1 does not depend on an option.
  const std::pair<INT, bool> sources[] = {{6, options.BypassTray == 1},          {1, true},
                                          {2, options.Cassette2 != 0},           {3, options.Cassette3 != 0},
                                          {4, options.Cassette4 != 0},           {5, options.Cassette5 != 0},
                                          {7, options.LargeCapacityCabinet != 0}};
  const auto list = SelectionList(kPaperSourceList);
  // Clearing first lets the function run again on a filled list without doubling its entries.
  combo->clear();
  for (const auto& [source, offered] : sources) {
    if (!offered) continue;
    const auto item = std::ranges::find(list, source, &ListItem::value);
    // The source value travels with the entry as its data, because the position in the list shifts
    // with the options. With only source 3 fitted besides source 1, it sits at index 1. A source
    // without a text entry is left out.
    if (item != list.end()) combo->addItem(UiText(item->textId), source);
  }
  // A stored source that is not offered gives -1 and the first entry is selected instead. With
  // CoverSource 3 and no Cassette3, for example, the list shows its first source, and IDOK then
  // stores that one.
  const int at = combo->findData(record.PaperSettings.CoverSource);
  combo->setCurrentIndex(at >= 0 ? at : 0);
}

AdvancedOptionsDialog::AdvancedOptionsDialog(QWidget* parent)
    : ProcedureDialog(parent, "AdvancedOptionsDialog", &AdvancedOptionsDlgProc) {
  setWindowTitle("Advanced Options");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 220, 96).size());
  MakeTextControl<QCheckBox>(this, kGraphicEnhanced, "&Graphic enhanced mode", 10, 10, 200, 10);
  auto* explanation = MakeTextControl<QLabel>(this, 1702,
                                              "If the printout fails to print correctly using the regular printing "
                                              "method, select the check box. If the regular printing method is "
                                              "acceptable, do not select this check box.",
                                              22, 26, 188, 40);
  explanation->setWordWrap(true);
  AddOkCancel(102, 74);
}

CoverSheetSettingsDialog::CoverSheetSettingsDialog(QWidget* parent)
    : ProcedureDialog(parent, "CoverSheetSettingsDialog", &CoverSheetSettingsDlgProc) {
  setWindowTitle("Cover Sheet Settings");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 186, 80).size());
  MakeTextControl<QLabel>(this, kSourceTitle, "Paper Source for Cover Sheet", 10, 10, 166, 10);
  MakeControl<QComboBox>(this, kCoverSource, 10, 24, 120, 14);
  MakeControl<QFrame>(this, kSeparator, 10, 48, 166, 2)->setFrameShape(QFrame::HLine);
  AddOkCancel(70, 58);
}

QWidget* MakeAdvancedOptionsDialog(QWidget* parent) { return new AdvancedOptionsDialog(parent); }
QWidget* MakeCoverSheetSettingsDialog(QWidget* parent) { return new CoverSheetSettingsDialog(parent); }

// Without a page context the dialog still opens with its texts and can be closed, but nothing is
// loaded or saved.
INT_PTR AdvancedOptionsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* dialog = platform::gui::LiveWidget(window);
  if (dialog == nullptr || PageDialogMessage(window, message, wParam, lParam)) return dialog != nullptr;
  SheetContext* context = GetPageContext(window);
  auto* check = ControlOf<QCheckBox>(dialog, kGraphicEnhanced);
  if (message == WM_INITDIALOG) {
    SetControlText(dialog, 0, 10015);
    SetControlText(dialog, kGraphicEnhanced, 12200);
    SetControlText(dialog, 1702, 12201);
    SetControlText(dialog, IDOK, 11013);
    SetControlText(dialog, IDCANCEL, 11014);
    if (context != nullptr && check != nullptr)
      check->setChecked(GroupsOf(*context).PaperSettings.GraphicEnhanced != 0);
    AddTooltips(dialog, TooltipPage::AdvancedOptions);
    return TRUE;
  }
  // Of the commands only IDOK and IDCANCEL are handled here; the check box is read when the dialog
  // closes and needs no command of its own.
  if (message != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return FALSE;
  if (wParam == IDOK && context != nullptr && check != nullptr)
    GroupsOf(*context).PaperSettings.GraphicEnhanced = check->isChecked() ? 1 : 0;
  EndDialog(window, static_cast<INT_PTR>(wParam));
  return TRUE;
}

INT_PTR CoverSheetSettingsDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QWidget* dialog = platform::gui::LiveWidget(window);
  if (dialog == nullptr || PageDialogMessage(window, message, wParam, lParam)) return dialog != nullptr;
  SheetContext* context = GetPageContext(window);
  auto* sources = ControlOf<QComboBox>(dialog, kCoverSource);
  if (message == WM_INITDIALOG) {
    SetControlText(dialog, 0, 10016);
    SetControlText(dialog, kSourceTitle, 12500);
    SetControlText(dialog, IDOK, 11013);
    SetControlText(dialog, IDCANCEL, 11014);
    // The list is filled before the controls are moved and needs a context; without one it stays
    // empty and IDOK stores nothing.
    if (context != nullptr) FillCoverSourceList(dialog, GroupsOf(*context));
    // The places given in the constructor are starting positions. Each of these calls looks up a
    // rectangle by its own name, so a control added to the dialog needs its own call to be moved
    // as well.
    MoveByControlRect(dialog, u"ControlRectLHDLG");
    MoveByControlRect(ControlOf(dialog, kSourceTitle), u"ControlRectLHSLT");
    MoveByControlRect(sources, u"ControlRectLHCPS");
    MoveByControlRect(ControlOf(dialog, kSeparator), u"ControlRectLHSTA");
    MoveByControlRect(ControlOf(dialog, IDOK), u"ControlRectLHIOK");
    MoveByControlRect(ControlOf(dialog, IDCANCEL), u"ControlRectLHCAN");
    AddTooltips(dialog, TooltipPage::CoverSheet);
    return TRUE;
  }
  if (message != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return FALSE;
  // An index below 0 means that nothing is selected. Storing then would turn the empty data into
  // source 0, so the old CoverSource is kept.
  if (wParam == IDOK && context != nullptr && sources != nullptr && sources->currentIndex() >= 0)
    GroupsOf(*context).PaperSettings.CoverSource = sources->currentData().toInt();
  EndDialog(window, static_cast<INT_PTR>(wParam));
  return TRUE;
}

}  // namespace qx71xpui
