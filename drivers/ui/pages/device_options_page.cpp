/*
 * Builds and runs a property sheet page for a queue's model and the option units fitted to it. The
 * constructor makes the controls for one of four template ids, and Initialise then fills them from
 * the sheet context. A click or a model choice writes into the context's settings first; the boxes
 * and the picture are afterwards refreshed from those settings, never the other way round.
 * Hovering works on a copy of the settings and is undone when the mouse leaves.
 * DeviceOptionsPageProc turns window messages into these calls, beginning with WM_INITDIALOG.
 */
#include "device_options_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <span>
#include <tuple>

#include "dialog_toolkit.h"
#include "driverrecord/device_profile.h"
#include "help.h"
#include "picture_panel.h"
#include "platform/dialog_units.h"
#include "platform/profile.h"
#include "platform/qt_text.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/window_messages.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1004;
constexpr int kModelLabel = 1317;
constexpr int kModelList = 1318;
constexpr int kCaption = 1053;
constexpr UINT kCaptionTitle = 13030;
constexpr UINT kCaptionAdministrator = 13031;
constexpr UINT kCaptionNoPermission = 13032;

// One row ties a check box to its setting, its text and its captions, so that CheckBoxes and the
// hover code need no switch over ids.
struct OptionBox {
  int id;
  const char* text;
  UINT textId;  // the string resource of its text
  // A pointer to member: `options.*box.field` reads or writes this option in whichever settings
  // record is at hand.
  INT driverrecord::DeviceOptions::*field;
  UINT hoverCaption;  // the caption shown while the mouse is over the box; the next id is its second line
};
// An id given to a check box here needs a row, because the constructor uses BoxOf's result without
// a null test. The two cabinet rows share one field and one text, so both boxes reflect the same
// setting.
constexpr OptionBox kBoxes[] = {
    {kOptionCassette2, "&2nd Paper Cassette", 11302, &driverrecord::DeviceOptions::Cassette2, 13003},
    {kOptionCassette3, "&3rd Paper Cassette", 11303, &driverrecord::DeviceOptions::Cassette3, 13005},
    {kOptionCassette4, "&4th Paper Cassette", 11304, &driverrecord::DeviceOptions::Cassette4, 13007},
    {kOptionCassette5, "&5th Paper Cassette", 11305, &driverrecord::DeviceOptions::Cassette5, 13009},
    {kOptionLargeCapacityCabinet, "&Large Capacity Cabinet", 11306, &driverrecord::DeviceOptions::LargeCapacityCabinet,
     13020},
    {kOptionLargeCapacityCabinetBox2, "&Large Capacity Cabinet", 11306,
     &driverrecord::DeviceOptions::LargeCapacityCabinet, 13020},
    {kOptionDuplexUnit, "&Duplex Unit", 11308, &driverrecord::DeviceOptions::DuplexUnit, 13022},
    {kOptionTwoBinTray, "&2-Bin Tray", 11309, &driverrecord::DeviceOptions::TwoBinTray, 13024},
    {kOptionFinisher, "&Finisher", 11310, &driverrecord::DeviceOptions::Finisher, 13026},
    {kOptionPunchUnit, "P&unch Unit", 11311, &driverrecord::DeviceOptions::PunchUnit, 13028},
};
// The texts of the page's other controls: the model's label and the two groups.
constexpr std::pair<int, UINT> kTexts[] = {{kModelLabel, 11312}, {1301, 11301}, {1311, 11307}};
// The controls besides the option boxes that the administrator flag enables or disables.
constexpr int kGuarded[] = {kModelList, 1301, 1311};
// The boxes laid out in rows, of the paper sources group and of the Other group, top down.
constexpr int kSourceRows[] = {kOptionCassette2, kOptionCassette3, kOptionCassette4, kOptionLargeCapacityCabinet};
// Cassette 5 and the second cabinet box stand in neither row list, so the row layout leaves them
// where the constructor put them.
constexpr int kOtherRows[] = {kOptionDuplexUnit, kOptionTwoBinTray, kOptionFinisher, kOptionPunchUnit};

// The option box `id`'s row; null for other controls.
const OptionBox* BoxOf(int id) {
  // Ids are matched one by one. The null for an unknown id is what lets eventFilter ignore events
  // of other controls.
  const auto* row = std::ranges::find(kBoxes, id, &OptionBox::id);
  return row != std::ranges::end(kBoxes) ? row : nullptr;
}

// Enables or disables the option boxes and the other controls the administrator flag governs.
void EnableGuarded(QWidget* page, bool enable) {
  // The model's label is not in this list; Initialise disables it separately when there is no
  // model to choose.
  for (const int id : kGuarded) EnableControl(page, id, enable);
  for (const OptionBox& box : kBoxes) EnableControl(page, box.id, enable);
}

// The offered options of profile `index` (its file's [UI] keys); none below 0.
struct Offered {
  bool cassette2 = false, cassette3 = false, cassette4 = false, cabinet = false;
  bool duplexUnit = false, twoBinTray = false, finisher = false, punchUnit = false;
};
// A key absent from the profile's file reads as 0, so an option is offered only when its key holds
// a nonzero number. A negative index, meaning no profile, offers nothing.
Offered ReadOffered(int index) {
  Offered offered;
  if (index < 0) return offered;
  const std::u16string file = driverrecord::ProfileIni(DriverIni(), index);
  const auto on = [&](const char16_t* key) { return GetPrivateProfileIntW(u"UI", key, 0, file.c_str()) != 0; };
  // The values are assigned by position and must keep the order in which Offered declares its
  // members. The cabinet's key is spelled LargeCapacityCassette, unlike the settings field.
  offered = {on(u"Cassette2"),  on(u"Cassette3"), on(u"Cassette4"), on(u"LargeCapacityCassette"),
             on(u"DuplexUnit"), on(u"2BinTray"),  on(u"Finisher"),  on(u"PunchUnit")};
  return offered;
}

}  // namespace

// Two questions pick the template: whether a control rectangle is configured, and whether the
// duplex unit is switched off. With a rectangle and DuplexUnit=0 the result is 122; with neither
// key present it is 105, since DuplexUnit defaults to 1.
UINT DeviceOptionsTemplate() {
  WCHAR rect[64] = {};
  GetPrivateProfileStringW(u"UI", u"ControlRectOPDLG", u"", rect, 64, DriverIni().c_str());
  // Only the presence of a value counts here, its content is not parsed.
  const bool wide = rect[0] != 0;
  if (IniInt(u"UI", u"DuplexUnit", 1) == 0) return wide ? 122 : 117;
  return wide ? 121 : 105;
}

// Templates 121 and 122 are the wide form with a single cassette box; 105 and 121 have a duplex
// box. Boxes that a template lacks are not created at all, which is why later code tests ControlOf
// for null.
DeviceOptionsPage::DeviceOptionsPage(QWidget* parent, UINT templateId) : SheetPage(parent) {
  setObjectName("DeviceOptionsPage");
  setWindowTitle("Device Options");
  const bool wide = templateId == 121 || templateId == 122;
  const bool duplexUnit = templateId == 105 || templateId == 121;
  const int width = wide ? 330 : 280;
  resize(platform::gui::DialogUnitRect(*this, 0, 0, width, 216).size());
  auto* modelLabel = MakeTextControl<QLabel>(this, kModelLabel, "&Model Name", 7, 9, 50, 8);
  modelLabel->setBuddy(MakeControl<QComboBox>(this, kModelList, 60, 7, 120, 14));
  MakeTextControl<QGroupBox>(this, 1301, "Paper Source Options", 7, 26, 130, wide ? 30 : 58);
  MakeTextControl<QCheckBox>(this, kOptionCassette2, BoxOf(kOptionCassette2)->text, 14, 38, 118, 10);
  if (!wide) {
    MakeTextControl<QCheckBox>(this, kOptionCassette3, BoxOf(kOptionCassette3)->text, 14, 52, 118, 10);
    MakeTextControl<QCheckBox>(this, kOptionCassette4, BoxOf(kOptionCassette4)->text, 14, 66, 118, 10);
  }
  // The Other group starts 4 units below the paper source group: 26 + 30 + 4 = 60 in the wide
  // form, 26 + 58 + 4 = 88 otherwise.
  const int other = wide ? 60 : 88;
  MakeTextControl<QGroupBox>(this, 1311, "Other", 7, other, 130, 30);
  if (duplexUnit)
    MakeTextControl<QCheckBox>(this, kOptionDuplexUnit, BoxOf(kOptionDuplexUnit)->text, 14, other + 12, 118, 10);
  // Must run before the extra boxes are made. LayOutOfferedOptions measures spacing only on the
  // boxes recorded here, and the extra ones would distort it.
  for (QCheckBox* box : findChildren<QCheckBox*>()) templateBoxes_.push_back(box->objectName().toInt());
  // The boxes a model's profile may offer beyond the template, hidden until one does.
  const std::tuple<int, int, int> extra[] = {{kOptionCassette5, 14, 80},
                                             {kOptionLargeCapacityCabinet, 14, 80},
                                             {kOptionLargeCapacityCabinetBox2, 14, 80},
                                             {kOptionTwoBinTray, 14, other + 26},
                                             {kOptionFinisher, 14, other + 40},
                                             {kOptionPunchUnit, 14, other + 54}};
  // These boxes start hidden and disabled. Several share a position, which does no harm while they
  // are hidden, and the row layout later moves the offered ones of its lists.
  for (const auto& [id, x, y] : extra) {
    auto* box = MakeTextControl<QCheckBox>(this, id, BoxOf(id)->text, x, y, 118, 10);
    box->hide();
    box->setEnabled(false);
  }
  // Both panels end 7 units before the right edge: for a width of 280 they are 129 wide and reach
  // from 144 to 273.
  MakePanelControl(this, kCaption, PanelKind::DeviceCaption, {144, 26, width - 151, 66});
  MakePanelControl(this, kDevicePanel, PanelKind::DeviceOptions, {144, 92, width - 151, 110});

  // Searches again so that the extra boxes are connected too. `clicked` comes from a click and not
  // from setChecked, so CheckBoxes can set the boxes without running OptionClicked.
  for (QCheckBox* box : findChildren<QCheckBox*>()) {
    connect(box, &QCheckBox::clicked, this, [this, box] { OptionClicked(box->objectName().toInt()); });
    box->installEventFilter(this);
  }
  // `activated` is emitted for a choice by the user only, so selecting the current model in
  // Initialise does not count as a change.
  connect(ControlOf<QComboBox>(this, kModelList), &QComboBox::activated, this, &DeviceOptionsPage::ModelChosen);
}

// The order matters: the offered boxes are shown and enabled first, and the permission check comes
// after, so that a user without administrator rights ends up with everything disabled.
void DeviceOptionsPage::Initialise() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  for (const auto& [id, text] : kTexts)
    if (ControlOf(this, id) != nullptr) SetControlText(this, id, text);
  for (const OptionBox& box : kBoxes)
    if (ControlOf(this, box.id) != nullptr) SetControlText(this, box.id, box.textId);
  const std::u16string ini = DriverIni();
  const bool profiles = driverrecord::ProfilesInUse(ini);
  if (profiles) ShowOfferedOptions();
  auto* models = ControlOf<QComboBox>(this, kModelList);
  const int count = static_cast<int>(GetPrivateProfileIntW(u"MultiDevice", u"Count", 0, ini.c_str()));
  // The bound of 1000 limits the loop whatever Count says. Keys are numbered from 1 and profiles
  // from 0, so NickName1 belongs to index 0.
  for (int index = 0; index < count && index < 1000; ++index) {
    WCHAR nickname[33] = {};
    const std::u16string key = u"NickName" + QString::number(index + 1).toStdU16String();
    GetPrivateProfileStringW(u"MultiDevice", key.c_str(), u"", nickname, 33, ini.c_str());
    // Unnamed profiles are skipped, so a list row can differ from its profile index. The index
    // therefore travels as the item's data.
    if (nickname[0] != 0) models->addItem(platform::gui::Q(std::u16string(nickname)), index);
  }
  // An index that is not in the list gives -1, which leaves the list without a selection; Apply
  // then stores no index.
  models->setCurrentIndex(models->findData(context->profileIndex));
  CheckBoxes();
  ShowDevice();
  if (context->administrator) {
    ShowCaption(kCaptionAdministrator);
    // With profiles this is skipped, because it would also enable boxes that the chosen model does
    // not offer.
    if (!profiles) EnableGuarded(this, true);
  } else {
    ShowCaption(kCaptionNoPermission);
    EnableGuarded(this, false);
  }
  // Without a model's profile the list offers nothing to choose.
  if (models->count() == 0) {
    // Has to follow EnableGuarded, which would otherwise enable the empty list again for an
    // administrator.
    EnableControl(this, kModelList, false);
    EnableControl(this, kModelLabel, false);
  }
  for (const TooltipRow& row : TooltipRows(TooltipPage::DeviceOptions)) AddControlTooltip(this, row);
}

void DeviceOptionsPage::ShowCaption(UINT second) { ShowCaptionPair(kCaptionTitle, second); }

void DeviceOptionsPage::ShowCaptionPair(UINT first, UINT second) {
  auto* caption = PanelControlOf(this, kCaption);
  if (caption == nullptr) return;
  SetDeviceCaption(caption->Panel(), first, second);
  caption->update();
}

// The panel is marked dirty when the picture id changes or a highlight is set, so a refresh with
// the same picture does not mark it here.
void DeviceOptionsPage::ShowDevice(const driverrecord::DeviceOptions* shown, int highlight) {
  SheetContext* context = Context();
  auto* device = PanelControlOf(this, kDevicePanel);
  if (context == nullptr || device == nullptr) return;
  PicturePanel& panel = device->Panel();
  const driverrecord::DeviceOptions& options = context->settings.DeviceOptions;
  const UINT picture = DevicePictureId(shown != nullptr ? *shown : options);
  if (picture != panel.pictureId) {
    panel.pictureId = picture;
    panel.dirty = 1;
  }
  if (highlight == 0) {
    ClearDeviceHighlight(panel);
  } else {
    // The highlight is looked up from the stored settings, even when the picture comes from a
    // preview in `shown`.
    panel.highlightId = OptionHighlightPictureId(highlight, options);
    panel.highlightOffset = OptionHighlightOffset(highlight, options);
    panel.dirty = 1;
  }
  device->update();
}

bool DeviceOptionsPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    // Controls carry their id as a decimal number in the object name.
    const int id = watched->objectName().toInt();
    if (BoxOf(id) != nullptr) {
      if (event->type() == QEvent::Enter)
        HoverStarted(id);
      else
        HoverEnded();
    }
  }
  // The event is passed on in every case, so the box still gets its own Enter and Leave handling.
  return SheetPage::eventFilter(watched, event);
}

// The device as it would be with the option under the mouse, and the option's captions.
void DeviceOptionsPage::HoverStarted(int id) {
  SheetContext* context = Context();
  const OptionBox* box = BoxOf(id);
  if (context == nullptr || box == nullptr) return;
  hovering_ = true;
  // A full copy, so that the rules run below can change other options for the preview without
  // touching the sheet's settings.
  driverrecord::PrinterData preview = context->settings;
  preview.DeviceOptions.*box->field = 1;
  ApplyOptionClick(id, true, RuleRecord(&preview));
  // Caption ids come in pairs: the duplex box, for example, shows 13022 and 13023.
  ShowCaptionPair(box->hoverCaption, box->hoverCaption + 1);
  ShowDevice(&preview.DeviceOptions, id);
}

void DeviceOptionsPage::HoverEnded() {
  // A Leave without a started hover, such as when Enter found no context, changes nothing.
  // Otherwise the caption goes back to the one Initialise chose for the user's rights.
  if (!hovering_) return;
  hovering_ = false;
  SheetContext* context = Context();
  ShowCaption(context != nullptr && context->administrator ? kCaptionAdministrator : kCaptionNoPermission);
  ShowDevice();
}

// Shows and enables the boxes the chosen model offers, hides and disables the others.
void DeviceOptionsPage::ShowOfferedOptions() {
  // Needs a valid context, which both callers have tested. A negative profile index hides every
  // box in the table below and both groups.
  SheetContext* context = Context();
  const Offered offered = ReadOffered(context->profileIndex);
  const std::pair<int, bool> boxes[] = {
      {kOptionCassette2, offered.cassette2},   {kOptionCassette3, offered.cassette3},
      {kOptionCassette4, offered.cassette4},   {kOptionLargeCapacityCabinet, offered.cabinet},
      {kOptionDuplexUnit, offered.duplexUnit}, {kOptionTwoBinTray, offered.twoBinTray},
      {kOptionFinisher, offered.finisher},     {kOptionPunchUnit, offered.punchUnit}};
  for (const auto& [id, shown] : boxes) {
    if (QWidget* box = ControlOf(this, id)) {
      box->setVisible(shown);
      box->setEnabled(shown);
    }
  }
  if (QWidget* group = ControlOf(this, 1301))
    group->setVisible(offered.cassette2 || offered.cassette3 || offered.cassette4 || offered.cabinet);
  if (QWidget* group = ControlOf(this, 1311))
    group->setVisible(offered.duplexUnit || offered.twoBinTray || offered.finisher || offered.punchUnit);
  // Comes last because the layout skips hidden boxes and so depends on the visibility just set.
  LayOutOfferedOptions();
}

// The offered boxes of each group in rows from the group's top, the groups sized to their rows,
// by the template's own box height, gaps and margins.
void DeviceOptionsPage::LayOutOfferedOptions() {
  QWidget* sources = ControlOf(this, 1301);
  QWidget* others = ControlOf(this, 1311);
  if (sources == nullptr) return;
  if (!metrics_) {
    // A box the template itself placed (not one added for the profiles); null for others.
    const auto templateBox = [&](int id) {
      return std::ranges::count(templateBoxes_, id) != 0 ? ControlOf(this, id) : nullptr;
    };
    const auto firstTemplateBox = [&](std::span<const int> ids) -> QWidget* {
      for (const int id : ids)
        if (QWidget* box = templateBox(id)) return box;
      return nullptr;
    };
    // Everything starts at 0, and a distance the template cannot supply stays 0. Template 105
    // gives, in dialog units, height 10, gap 4, group gap 4, top margin 12 and bottom margin 8;
    // the measured values themselves are pixels.
    BoxMetrics metrics{};
    QWidget* firstSource = firstTemplateBox(kSourceRows);
    if (QWidget* box = firstSource != nullptr ? firstSource : firstTemplateBox(kOtherRows))
      metrics.height = box->height();
    // The first neighbouring pair that the template placed sets the gap. The wide templates have
    // one source box, hence no pair.
    for (size_t i = 0; i + 1 < std::size(kSourceRows); ++i) {
      QWidget* upper = templateBox(kSourceRows[i]);
      QWidget* lower = templateBox(kSourceRows[i + 1]);
      if (upper != nullptr && lower != nullptr) {
        metrics.gap = lower->y() - (upper->y() + upper->height());
        break;
      }
    }
    if (others != nullptr) metrics.groupGap = others->y() - (sources->y() + sources->height());
    if (firstSource != nullptr) {
      metrics.topMargin = firstSource->y() - sources->y();
      // Only a start value for the minimum: the loop meets at least firstSource. The lowest box
      // wins, in template 105 the smallest of 36, 22 and 8.
      metrics.bottomMargin = 65535;
      for (const int id : kSourceRows)
        if (QWidget* box = templateBox(id))
          metrics.bottomMargin =
              std::min(metrics.bottomMargin, sources->y() + sources->height() - (box->y() + box->height()));
    }
    metrics_ = metrics;
  }
  const BoxMetrics& m = *metrics_;
  // The shown boxes `ids` of `group` in rows from its top; the group sized to them.
  const auto rows = [&](QWidget* group, std::span<const int> ids) {
    int n = 0;
    for (const int id : ids) {
      QWidget* box = ControlOf(this, id);
      // isHidden tells whether the box itself was hidden. isVisible would also be false for
      // offered boxes as long as the page is not on screen.
      if (box == nullptr || box->isHidden()) continue;
      // Boxes and groups are all children of the page, so the group's own y must be added. Hidden
      // boxes take no row, and the rest close up.
      box->move(box->x(), group->y() + m.topMargin + n * (m.height + m.gap));
      ++n;
    }
    // Three source boxes in template 105 give 12 + 3 * 10 + 2 * 4 + 8 = 58 units, the template's
    // own height. With no box shown the group keeps its size.
    if (n > 0) group->resize(group->width(), m.topMargin + n * m.height + (n - 1) * m.gap + m.bottomMargin);
  };
  rows(sources, kSourceRows);
  if (others == nullptr) return;
  // Must come between the two calls: it needs the new height of the source group, and the rows of
  // the second group are placed from its new y. Two source boxes make the first group 44 high, so
  // the second starts at 26 + 44 + 4 = 74.
  others->move(others->x(), sources->y() + sources->height() + m.groupGap);
  rows(others, kOtherRows);
}

// Any nonzero value shows as checked. Runs after each change as well, since applying an option may
// alter others.
void DeviceOptionsPage::CheckBoxes() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  for (const OptionBox& box : kBoxes)
    if (auto* check = ControlOf<QCheckBox>(this, box.id))
      check->setChecked(context->settings.DeviceOptions.*box.field != 0);
}

void DeviceOptionsPage::OptionClicked(int id) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  // The settings decide the outcome: whatever state the click left in the box, CheckBoxes then
  // sets it from the record.
  ApplyOptionClick(this, id, &context->settings);
  CheckBoxes();
  ShowDevice();
  Changed();
}

void DeviceOptionsPage::ModelChosen() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  const int index = GetComboSelection(this, kModelList);
  // Choosing the current model again must not reset options or report a change.
  if (index == context->profileIndex) return;
  // Stored before ShowOfferedOptions, which reads the index from the context.
  context->profileIndex = index;
  ShowOfferedOptions();
  const Offered offered = ReadOffered(index);
  // Only the paper source flags are passed on; the units of the Other group are not part of this
  // call.
  ApplyModelOptions({offered.cassette2, offered.cassette3, offered.cassette4, offered.cabinet}, &context->settings);
  CheckBoxes();
  ShowDevice();
  Changed();
}

void DeviceOptionsPage::Apply() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  const PSPINFO* info = PageInfo();
  // The result is reported before the tests below, so the sheet gets its OK even when no profile
  // index is to be stored.
  if (info != nullptr)
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(info->hComPropSheet),
                          CPSUI_OK);
  auto* models = ControlOf<QComboBox>(this, kModelList);
  if (!driverrecord::ProfilesInUse(DriverIni()) || models == nullptr || models->currentIndex() < 0) return;
  // The item's data is the profile index; the row number would be wrong once an unnamed profile
  // has been skipped.
  const DWORD index = static_cast<DWORD>(models->currentData().toInt());
  SetPrinterDataW(context->printer, u"ProfileIndex", REG_DWORD, reinterpret_cast<const BYTE*>(&index), sizeof index);
}

QWidget* MakeDeviceOptionsPage105(QWidget* parent) { return new DeviceOptionsPage(parent, 105); }
QWidget* MakeDeviceOptionsPage117(QWidget* parent) { return new DeviceOptionsPage(parent, 117); }
QWidget* MakeDeviceOptionsPage121(QWidget* parent) { return new DeviceOptionsPage(parent, 121); }
QWidget* MakeDeviceOptionsPage122(QWidget* parent) { return new DeviceOptionsPage(parent, 122); }

// FALSE leaves a message to the default handling; a window that does not belong to this page gets
// it for every message.
INT_PTR DeviceOptionsPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* page = dynamic_cast<DeviceOptionsPage*>(PageOfHandle(window));
  if (page == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      // The record arrives with this message, so it is kept before Initialise runs.
      page->KeepPageRecord(lParam);
      page->Initialise();
      return TRUE;
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
      if (notice->code == PSN_SETACTIVE) {
        // The settings may have changed while another page was in front, so the boxes are read
        // again.
        page->CheckBoxes();
        return TRUE;
      }
      if (notice->code == PSN_APPLY) {
        page->Apply();
        // For a notification, TRUE only says that it was handled; the answer itself goes into
        // DWLP_MSGRESULT.
        SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      if (notice->code == PSN_RESET) return FALSE;
      if (notice->code == PSN_HELP) {
        ShowHelp(page->Context(), page, 0, kHelpTopic, kHelpContext);
        return TRUE;
      }
      return FALSE;
    }
    case WM_HELP:
      ShowHelp(page->Context(), page, lParam, kHelpWmHelp, 0);
      return TRUE;
    case WM_CONTEXTMENU:
      // wParam holds the window and lParam the packed screen position. The SHORT casts keep the
      // sign for monitors left of or above the primary one: 0xFFF6 becomes -10.
      ShowHelp(page->Context(), page, static_cast<LPARAM>(wParam), kHelpContextMenu, 0,
               QPoint(static_cast<SHORT>(lParam & 0xFFFF), static_cast<SHORT>((lParam >> 16) & 0xFFFF)));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace qx71xpui
