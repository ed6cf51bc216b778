/*
 * Builds the paper page in a printer and a fax variant and ties its controls to the paper, layout
 * and quality settings in the sheet context. The constructor decides which controls exist, so the
 * other methods have to allow for those that one variant lacks. Initialise fills the lists,
 * replaces settings that match no entry and opens help, which Destroy closes. User input reaches
 * Command, which stores the value, runs the rules that adjust related settings, and finishes with
 * Refresh and Changed. Refresh also corrects stored values, so it is more than a display step.
 */
#include "paper_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

#include "build_column.h"
#include "capabilities.h"
#include "driverrecord/settings.h"
#include "dialog_toolkit.h"
#include "picture_panel.h"
#include "custom_size_dialog.h"
#include "help.h"
#include "option_dialogs.h"
#include "paper_list.h"
#include "platform/dialog_units.h"
#include "platform/message_box.h"
#include "platform/qt_text.h"
#include "platform/window_messages.h"
#include "queue_data.h"
#include "selection_lists.h"
#include "ui_state.h"
#include "ui_text.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1000;
constexpr int kRestoreDefaults = 1001;
constexpr int kAbout = 1002;
constexpr int kCopies = 1102;
constexpr int kPortrait = 1109;
constexpr int kLandscape = 1110;
constexpr int kZoomRadio = 1112;
constexpr int kFitToPaper = 1113;
constexpr int kZoom = 1114;
constexpr int kCustomSize = 1120;
constexpr int kCoverSheet = 1131;
constexpr int kCoverSettings = 1132;
constexpr int kAdvanced = 1229;
constexpr UINT kCustomSizeDialog = 107;
constexpr UINT kAdvancedOptionsDialog = 118;
constexpr UINT kCoverSheetDialog = 120;
// Text id of the extra first entry in the output paper list, whose value is -1.
constexpr UINT kSameAsDocument = 11551;

// The buddy receives the focus when the label's mnemonic is pressed. Labels made here share a
// height of 10 dialog units.
QLabel* MakeLabel(QWidget* page, int id, const char* text, QWidget* buddy, int x, int y, int width) {
  auto* label = MakeTextControl<QLabel>(page, id, text, x, y, width, 10);
  label->setBuddy(buddy);
  return label;
}

// The document size shown when the setting is not in the list: Letter in inch countries, else A4.
INT DefaultPaperCode() {
  const auto papers = CurrentPapers();
  const int index = DefaultPaperIndex(driverrecord::IsUsMeasure());
  // The index is tested for being negative before the cast, since a negative value would turn into
  // a huge unsigned one. An index outside the list gives code 0.
  return index >= 0 && static_cast<std::size_t>(index) < papers.size() ? papers[index].Code : 0;
}

}  // namespace

// The fax flag is used only while building; nothing keeps it. Later code finds out what exists by
// asking for a control and testing the result.
PaperPage::PaperPage(QWidget* parent, bool fax) : DocumentPage(parent) {
  setObjectName(fax ? "FaxPaperPage" : "PaperPage");
  setWindowTitle("Paper");
  if (!fax) {
    auto* copiesGroup = MakeTextControl<QGroupBox>(this, 1101, "&Copies", 7, 4, 238, 28);
    MakePicture(this, 1125, 14, 14, 14, 14);
    auto* copies = MakeControl<QSpinBox>(this, kCopies, 40, 15, 44, 12);
    copiesGroup->setFocusProxy(copies);
    MakeTextControl<QLabel>(this, 1104, "Copies (1-999)", 90, 17, 90, 10);
    // valueChanged is also emitted when code sets the value, unlike clicked and activated. Refresh
    // therefore has to block the spin boxes' signals while it writes to them.
    connect(copies, &QSpinBox::valueChanged, this, [this] { Command(kCopies); });
  }

  // The fax page has no copies: its groups start where the printer page's copies group sits.
  const int dy = fax ? -32 : 0;
  // With dy = -32 the fax group starts at 36 - 32 = 4, the y of the printer page's copies group.
  // It is 100 high instead of 156 because the rows for custom size, source, type and cover sheet
  // are left out.
  MakeTextControl<QGroupBox>(this, 1105, "Paper Settings", 7, 36 + dy, 238, fax ? 100 : 156);
  MakePicture(this, 1126, 14, 48 + dy, 14, 14);
  auto* size = MakeControl<QComboBox>(this, kPaperList, 96, 48 + dy, 142, 14);
  MakeLabel(this, 1106, "Document Si&ze:", size, 30, 50 + dy, 64);
  auto* portrait = MakeTextControl<QRadioButton>(this, kPortrait, "Portrait", 96, 68 + dy, 60, 10);
  MakeLabel(this, 1108, "&Orientation:", portrait, 30, 68 + dy, 64);
  MakeTextControl<QRadioButton>(this, kLandscape, "Landscape", 160, 68 + dy, 70, 10);
  MakePicture(this, 1129, 14, 66 + dy, 14, 14);
  MakePicture(this, 1130, 224, 66 + dy, 14, 14);
  auto* zoomGroup = MakeTextControl<QGroupBox>(this, 1111, "E&nlarge/Reduce", 14, 82 + dy, 224, 30);
  MakeTextControl<QRadioButton>(this, kZoomRadio, "Zoom", 20, 96 + dy, 40, 10);
  auto* zoom = MakeControl<QSpinBox>(this, kZoom, 62, 95 + dy, 40, 12);
  zoomGroup->setFocusProxy(zoom);
  MakeTextControl<QLabel>(this, 1116, "% (25-400)", 106, 97 + dy, 50, 10);
  MakeTextControl<QRadioButton>(this, kFitToPaper, "Fit to Paper", 160, 96 + dy, 74, 10);
  MakePicture(this, 1127, 14, 116 + dy, 14, 14);
  // Despite the id's name, this list selects the paper printed on, stored in OutputPaper; it has
  // nothing to do with the cover sheet.
  auto* output = MakeControl<QComboBox>(this, kCoverPaperList, 96, 116 + dy, 142, 14);
  MakeLabel(this, 1117, "Paper &Size:", output, 30, 118 + dy, 64);
  if (fax) {
    auto* resolutionGroup = MakeTextControl<QGroupBox>(this, 1205, "&Resolution", 7, 142 + dy, 238, 28);
    MakePicture(this, 1220, 14, 153 + dy, 14, 14);
    resolutionGroup->setFocusProxy(MakeControl<QComboBox>(this, kResolutionList, 96, 153 + dy, 142, 14));
    MakeTextControl<QGroupBox>(this, 1228, "Advanced Options", 7, 176 + dy, 238, 30);
    MakeTextControl<QPushButton>(this, kAdvanced, "Ad&vanced ...", 96, 188 + dy, 80, 14);
  } else {
    // Positions in this branch omit dy, which is 0 on the printer page.
    MakeTextControl<QPushButton>(this, kCustomSize, "Edit Custo&m Size ...", 96, 134, 110, 14);
    MakeTextControl<QLabel>(this, 1119, "Custom Paper:", 30, 136, 64, 10);
    MakePicture(this, 1128, 14, 152, 14, 14);
    auto* source = MakeControl<QComboBox>(this, kPaperSourceList, 96, 152, 142, 14);
    MakeLabel(this, 1121, "Paper Sourc&e:", source, 30, 154, 64);
    auto* type = MakeControl<QComboBox>(this, kPaperTypeList, 96, 170, 142, 14);
    MakeLabel(this, 1123, "Paper T&ype:", type, 30, 172, 64);
    MakeTextControl<QCheckBox>(this, kCoverSheet, "Co&ver Sheet", 14, 198, 78, 10);
    MakeTextControl<QPushButton>(this, kCoverSettings, "Cover Shee&t Settings ...", 96, 196, 110, 14);
    connect(ControlOf<QCheckBox>(this, kCoverSheet), &QCheckBox::clicked, this, [this] { Command(kCoverSheet); });
  }

  MakeTextControl<QPushButton>(this, kRestoreDefaults, "Restore &Defaults", 100, 214 + dy, 75, 14);
  MakeTextControl<QPushButton>(this, kAbout, "A&bout ...", 180, 214 + dy, 65, 14);
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 252, 232 + dy).size());
  AddPreviewPanels(this);

  // Each pair of radio buttons is a group of its own, as the template's groups make them.
  for (const auto& [first, second] : {std::pair{kPortrait, kLandscape}, std::pair{kZoomRadio, kFitToPaper}}) {
    // Radio buttons with the same parent exclude one another by default. Without separate groups,
    // choosing Landscape would clear the choice between Zoom and Fit to Paper.
    auto* group = new QButtonGroup(this);
    group->addButton(ControlOf<QRadioButton>(this, first));
    group->addButton(ControlOf<QRadioButton>(this, second));
  }
  for (QPushButton* button : findChildren<QPushButton*>())
    connect(button, &QPushButton::clicked, this, [this, button] { Command(button->objectName().toInt()); });
  for (int id : {kPortrait, kLandscape, kZoomRadio, kFitToPaper})
    connect(ControlOf<QRadioButton>(this, id), &QRadioButton::clicked, this, [this, id] { Command(id); });
  for (QComboBox* combo : findChildren<QComboBox*>())
    connect(combo, &QComboBox::activated, this, [this, combo] { Command(combo->objectName().toInt()); });
  connect(zoom, &QSpinBox::valueChanged, this, [this] { Command(kZoom); });
}

void PaperPage::Initialise() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  // The groups refer to the context's own data: what is written through them here is what Refresh
  // reads back through its own GroupsOf call.
  SettingGroups settings = GroupsOf(*context);
  // One table serves both variants, so it holds ids that only one of them creates: 1101 belongs to
  // the printer page, 1205 to the fax page.
  static constexpr std::pair<int, UINT> kTexts[] = {
      {1101, 11101}, {1104, 11102}, {1105, 11103}, {1106, 11104}, {1108, 11105}, {1109, 11106},
      {1110, 11107}, {1111, 11108}, {1112, 11109}, {1113, 11110}, {1116, 11111}, {1117, 11112},
      {1119, 11113}, {1120, 11114}, {1121, 11115}, {1123, 11116}, {1205, 11202}, {1228, 11210},
      {1229, 11211}, {1131, 11117}, {1132, 11118}, {1001, 11005}, {1002, 11006}};
  for (const auto& [id, text] : kTexts) SetControlText(this, id, text);
  // A PaperCode of -1 means that no document size has been set yet, and the margin unit is then
  // taken from the country. The test must precede FillPaperCombo, which replaces a code missing
  // from its list; -1 is offered only in the output list.
  if (settings.PaperSettings.PaperCode == -1) {
    ReadCountryCode();
    settings.LayoutSettings.MarginInches = driverrecord::IsUsMeasure() ? 1 : 0;
  }
  FillPaperCombo(kPaperList, settings.PaperSettings.PaperCode);
  FillPaperCombo(kCoverPaperList, settings.PaperSettings.OutputPaper);
  FillSourceCombo();
  FillComboFromList(this, kPaperTypeList, settings.PaperSettings.PaperType);
  FillComboFromList(this, kResolutionList, settings.QualitySettings.Resolution);
  // The count starts from DefaultCopies each time the page is initialised, replacing what Copies
  // held. It is set before Refresh so that the spin box shows it.
  settings.PaperSettings.Copies = settings.DefaultCopies;
  Refresh();
  // These six controls are moved by one shared key, while the orientation controls below have a
  // key each.
  for (int id : {kPaperList, kCoverPaperList, kCustomSize, kPaperSourceList, kPaperTypeList, kCoverSettings})
    MoveByControlRect(ControlOf(this, id), u"ControlRectDS");
  MoveByControlRect(ControlOf(this, 1108), u"ControlRectOT");
  MoveByControlRect(ControlOf(this, 1129), u"ControlRectPI");
  MoveByControlRect(ControlOf(this, kPortrait), u"ControlRectPR");
  MoveByControlRect(ControlOf(this, 1130), u"ControlRectLI");
  MoveByControlRect(ControlOf(this, kLandscape), u"ControlRectLR");
  // Paired with the kHelpClose call in Destroy.
  ShowHelp(context, this, 0, kHelpInitialize, 0);
}

// The fixed papers, then the custom papers by name and size; 1118 first offers the document size.
void PaperPage::FillPaperCombo(int id, INT& setting) {
  auto* combo = ControlOf<QComboBox>(this, id);
  SheetContext* context = Context();
  if (combo == nullptr || context == nullptr) return;
  // Keeps the combo box silent while it is emptied and refilled, when its current index changes
  // several times.
  const QSignalBlocker quiet(combo);
  combo->clear();
  // The value -1 stands for printing on the document size itself, so it is offered for the output
  // paper only.
  if (id == kCoverPaperList) combo->addItem(UiText(kSameAsDocument), -1);
  const auto papers = CurrentPapers();
  // Both limits are needed: the list may be shorter than kFixedPrinterPapers, and entries beyond
  // that number are not offered here.
  for (std::size_t i = 0; i < papers.size() && i < static_cast<std::size_t>(kFixedPrinterPapers); ++i)
    combo->addItem(UiText(static_cast<UINT>(papers[i].NameId)), INT{papers[i].Code});
  // The stored count is rebuilt from zero on each fill. Both paper lists read the same custom
  // papers, so filling the second one arrives at the same number instead of doubling it.
  INT& count = GroupsOf(*context).PaperSettings.CustomPaperCount;
  count = 0;
  const CustomPaperList& list = CustomPapers();
  for (const auto& entry : list.entries) {
    // An Id of 0 marks the first unused entry and ends the list.
    if (entry.Id == 0) break;
    // The search is limited to 32 characters, so a name that fills the whole field without a
    // terminator is still read correctly.
    const std::u16string name(entry.Name, std::find(entry.Name, entry.Name + 32, u'\0'));
    combo->addItem(platform::gui::Q(name + u" " + FormatPaperSize(entry.Metric != 0, entry.Width, entry.Length)),
                   entry.Id);
    ++count;
  }
  // The selected value is written back to the setting. If a stored custom paper is no longer
  // listed, the output paper becomes -1 and the document size becomes the default paper.
  setting = SelectComboValue(combo, setting, id == kCoverPaperList ? -1 : DefaultPaperCode());
  // With a single entry there is nothing to choose, so the list is disabled.
  combo->setEnabled(combo->count() > 1);
}

// Auto and the 1st cassette always; the other sources as they are installed.
void PaperPage::FillSourceCombo() {
  auto* combo = ControlOf<QComboBox>(this, kPaperSourceList);
  SheetContext* context = Context();
  if (combo == nullptr || context == nullptr) return;
  const driverrecord::DeviceOptions& options = GroupsOf(*context).DeviceOptions;
  // The row order is the display order, which is why the bypass tray, value 6, stands before
  // cassette 1. With only Cassette2 installed the list holds 0, 1 and 2.
  const std::pair<INT, bool> sources[] = {{0, true},
                                          {6, options.BypassTray != 0},
                                          {1, true},
                                          {2, options.Cassette2 != 0},
                                          {3, options.Cassette3 != 0},
                                          {4, options.Cassette4 != 0},
                                          {5, options.Cassette5 != 0},
                                          {7, options.LargeCapacityCabinet != 0}};
  const auto list = SelectionList(kPaperSourceList);
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const auto& [source, offered] : sources) {
    if (!offered) continue;
    const auto item = std::ranges::find(list, source, &ListItem::value);
    combo->addItem(UiText(item->textId), source);
  }
  // A stored source that is not installed shows the first entry, Auto. Only the display falls
  // back; PaperSource keeps its value.
  const int at = combo->findData(GroupsOf(*context).PaperSettings.PaperSource);
  combo->setCurrentIndex(at >= 0 ? at : 0);
}

void PaperPage::Refresh() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  SettingGroups settings = GroupsOf(*context);
  driverrecord::PaperSettings& paper = settings.PaperSettings;
  const bool layoutFeatures = !IsLayoutFreePort(context->port);
  // The fax page has no copies box, hence the test. The signals are blocked because setRange and
  // setValue can each change the value, which would run Command and come back here.
  if (auto* copies = ControlOf<QSpinBox>(this, kCopies)) {
    const QSignalBlocker quiet(copies);
    copies->setRange(1, FaxBuild() ? 99 : 999);
    // Only the displayed number is limited: a stored 1500 shows as 999, or as 99 in the fax build,
    // and paper.Copies is left as it is.
    copies->setValue(std::clamp(paper.Copies, 1, copies->maximum()));
  }
  SelectComboValue(ControlOf<QComboBox>(this, kPaperList), paper.PaperCode, DefaultPaperCode());
  SelectComboValue(ControlOf<QComboBox>(this, kCoverPaperList), paper.OutputPaper, -1);
  // Orientation 1 is portrait; any other value shows as landscape.
  ControlOf<QRadioButton>(this, paper.Orientation != 1 ? kLandscape : kPortrait)->setChecked(true);
  // These resets go into the stored settings and must come before the zoom and fit controls are
  // set from them.
  if (!layoutFeatures) {
    paper.Zoom = 1000;
    paper.FitToPaper = 0;
    settings.LayoutSettings.NupLayout = 0;
    settings.LayoutSettings.SeparatorLine = 0;
    settings.LayoutSettings.Booklet = 0;
  }
  for (int id : {kZoomRadio, kFitToPaper}) EnableControl(this, id, layoutFeatures);
  // 1116 is the label with the percent range beside the zoom box, so it is enabled and disabled
  // together with it.
  for (int id : {kZoom, 1116}) EnableControl(this, id, layoutFeatures && paper.FitToPaper == 0);
  ControlOf<QRadioButton>(this, paper.FitToPaper != 0 ? kFitToPaper : kZoomRadio)->setChecked(true);
  // A zoom out of range becomes 100 %, not the nearest limit: a stored 200, meaning 20 %, turns
  // into 1000 rather than 250.
  if (paper.Zoom < 250 || paper.Zoom > 4000) paper.Zoom = 1000;
  auto* zoom = ControlOf<QSpinBox>(this, kZoom);
  {
    const QSignalBlocker quiet(zoom);
    zoom->setRange(25, 400);
    zoom->setValue(paper.Zoom / 10);
  }
  // Writing the value back drops tenths that the box can't show: 1155 is displayed as 115 and
  // stored as 1150.
  paper.Zoom = zoom->value() * 10;
  if (auto* source = ControlOf<QComboBox>(this, kPaperSourceList)) {
    const int at = source->findData(paper.PaperSource);
    source->setCurrentIndex(at >= 0 ? at : 0);
  }
  SelectComboValue(ControlOf<QComboBox>(this, kPaperTypeList), paper.PaperType, 0);
  SelectComboValue(ControlOf<QComboBox>(this, kResolutionList), settings.QualitySettings.Resolution, 0);
  if (auto* cover = ControlOf<QCheckBox>(this, kCoverSheet)) cover->setChecked(paper.CoverSheet != 0);
  EnableControl(this, kCoverSettings, paper.CoverSheet != 0);
}

// A case that breaks goes on to Refresh and Changed. A case that returns has found nothing to
// change, was cancelled, or has done its own reporting.
void PaperPage::Command(int id) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  SettingGroups settings = GroupsOf(*context);
  driverrecord::PaperSettings& paper = settings.PaperSettings;
  const RuleRecord rules = RulesOf(*context);
  switch (id) {
    case kRestoreDefaults: {
      ReadCountryCode();
      driverrecord::PrinterData defaults{};
      DefaultPrinterData(defaults);
      // Only the paper group is copied from the defaults. The two rules then run on the restored
      // values, so that settings depending on the paper or on fit-to-paper can follow.
      paper = defaults.PaperSettings;
      OnPaperChanged(rules);
      OnFitToPaperChanged(rules);
      DefaultsRestored({FaxBuild() ? kPaperList : kCopies});
      return;
    }
    case kAbout:
      ShowAboutDialog(*this);
      return;
    case kCopies:
      paper.Copies = ControlOf<QSpinBox>(this, kCopies)->value();
      // More than one copy with duplex forces Sort to 1. For example, raising the count from 1 to
      // 2 with Duplex at 1 sets it; going back to 1 copy doesn't undo it.
      if (paper.Copies > 1 && settings.LayoutSettings.Duplex == 1 && paper.Sort != 1) paper.Sort = 1;
      break;
    case kPortrait:
    case kLandscape: {
      // Both buttons lead here, and the Landscape button alone decides: 2 if checked, 1 if not.
      const INT orientation = ControlOf<QRadioButton>(this, kLandscape)->isChecked() ? 2 : 1;
      if (orientation == paper.Orientation) return;
      paper.Orientation = orientation;
      OnOrientationChanged(rules);
      break;
    }
    case kZoomRadio:
    case kFitToPaper: {
      const INT fit = ControlOf<QRadioButton>(this, kFitToPaper)->isChecked() ? 1 : 0;
      if (fit == paper.FitToPaper) return;
      paper.FitToPaper = fit;
      OnFitToPaperChanged(rules);
      break;
    }
    case kZoom:
      // The box holds whole percent and the setting tenths, so 150 is stored as 1500.
      paper.Zoom = std::clamp(ControlOf<QSpinBox>(this, kZoom)->value() * 10, 250, 4000);
      // A zoom other than 100 % rules out combined pages and a separate output paper. These are
      // cleared before OnPaperChanged so that the rule works on the final values.
      if (paper.FitToPaper == 0 && paper.Zoom != 1000) {
        settings.LayoutSettings.NupLayout = 0;
        settings.LayoutSettings.SeparatorLine = 0;
        paper.OutputPaper = -1;
        OnPaperChanged(rules);
      }
      break;
    case kPaperList:
    case kCoverPaperList:
    case kPaperSourceList:
    case kPaperTypeList: {
      // The reference binds to the field behind the list that was used. Both paper lists end in
      // OnPaperChanged, since the rule concerns document size and output paper alike.
      INT& value = id == kPaperList         ? paper.PaperCode
                   : id == kCoverPaperList  ? paper.OutputPaper
                   : id == kPaperSourceList ? paper.PaperSource
                                            : paper.PaperType;
      const INT chosen = GetComboSelection(this, id);
      // activated is also emitted when the current entry is picked again; that must not count as a
      // change.
      if (chosen == value) return;
      value = chosen;
      if (id == kPaperSourceList)
        OnPaperSourceChanged(rules);
      else if (id == kPaperTypeList)
        OnPaperTypeChanged(rules);
      else
        OnPaperChanged(rules);
      break;
    }
    case kResolutionList: {
      const INT chosen = GetComboSelection(this, kResolutionList);
      if (chosen == settings.QualitySettings.Resolution) return;
      settings.QualitySettings.Resolution = chosen;
      break;
    }
    case kCoverSheet:
      paper.CoverSheet = ControlOf<QCheckBox>(this, kCoverSheet)->isChecked() ? 1 : 0;
      OnCoverSheetChanged(rules);
      break;
    case kCustomSize:
      if (RunPageDialog(*this, kCustomSizeDialog, &EditCustomSizeDlgProc) != IDOK) return;
      // The order matters. The papers are reloaded first because the lists are filled from them,
      // and filling may replace the code of a paper that is gone, so the rule has to run last.
      LoadCustomPapers(std::u16string(Column().driverName), nullptr, context->settings);
      FillPaperCombo(kPaperList, paper.PaperCode);
      FillPaperCombo(kCoverPaperList, paper.OutputPaper);
      OnPaperChanged(rules);
      break;
    case kCoverSettings:
      // The stored settings may have been edited in the dialog, so the cover sheet rule runs
      // again, but only after OK.
      if (RunPageDialog(*this, kCoverSheetDialog, &CoverSheetSettingsDlgProc) != IDOK) return;
      OnCoverSheetChanged(rules);
      break;
    case kAdvanced:
      if (RunPageDialog(*this, kAdvancedOptionsDialog, &AdvancedOptionsDlgProc) != IDOK) return;
      Changed();
      return;
    default:
      return;
  }
  Refresh();
  Changed();
}

QWidget* MakePaperPage(QWidget* parent) { return new PaperPage(parent, false); }
// The fax variant is the same class with the flag set.
QWidget* MakeFaxPaperPage(QWidget* parent) { return new PaperPage(parent, true); }

void PaperPage::Destroy() { ShowHelp(Context(), this, 0, kHelpClose, 0); }

INT_PTR PaperPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDocumentPage(window, message, wParam, lParam, kHelpContext);
}

// Both variants pass the same help context, 1000.
INT_PTR FaxPaperPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDocumentPage(window, message, wParam, lParam, kHelpContext);
}

}  // namespace qx71xpui
