/*
 * Builds the print quality page and keeps toner saving, resolution, density and gray scale in step
 * with the quality settings in the sheet context. Density can be changed by slider, keys, wheel or
 * the Lighten and Darken buttons; these ways meet in ShowDensity, which limits the stored value
 * and updates slider and text. An event filter takes over keys, wheel and mouse presses, and a
 * timer repeats the step while a button is held. The remaining controls go through Command, which
 * stores the value, refreshes the page and reports the change.
 */
#include "print_quality_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWheelEvent>

#include "dialog_toolkit.h"
#include "picture_panel.h"
#include "option_dialogs.h"
#include "platform/dialog_units.h"
#include "platform/message_box.h"
#include "queue_data.h"
#include "qx71xpui/setting_rules_widgets.h"
#include "selection_lists.h"
#include "ui_state.h"

namespace qx71xpui {

namespace {

constexpr DWORD kHelpContext = 1002;
constexpr int kRestoreDefaults = 1001;
constexpr int kAbout = 1002;
constexpr int kTonerOn = 1202;
constexpr int kTonerOff = 1203;
constexpr int kLighten = 1212;
constexpr int kDarken = 1213;
constexpr int kSlider = 1214;
constexpr int kInitialize = 1219;
constexpr int kDensityText = 1218;
constexpr int kAdvanced = 1229;
constexpr UINT kAdvancedOptionsDialog = 118;
constexpr int kGrayScale = 1230;

// The setting runs from -50 to 50 and the slider from 0 to 100, so the code converts between them
// with an offset of 50.
constexpr INT kMinDensity = -50;
constexpr INT kMaxDensity = 50;
constexpr auto kRepeatTick = std::chrono::milliseconds(100);
// The held button repeats from this tick on (500 ms after the press).
constexpr int kFirstRepeatTick = 5;

// Null selects the system clock. The pointer is shared by all pages of this kind.
platform::Clock* g_repeatClock = nullptr;
platform::Clock& RepeatClock() { return g_repeatClock != nullptr ? *g_repeatClock : platform::SystemClock(); }

}  // namespace

// Only the address is kept, so the clock must outlive its use by the pages.
void SetDensityRepeatClock(platform::Clock& clock) { g_repeatClock = &clock; }

PrintQualityPage::PrintQualityPage(QWidget* parent) : DocumentPage(parent) {
  setObjectName("PrintQualityPage");
  setWindowTitle("Print Quality");
  resize(platform::gui::DialogUnitRect(*this, 0, 0, 252, 218).size());
  auto* toner = MakeTextControl<QGroupBox>(this, 1201, "To&ner Saving", 7, 7, 238, 30);
  MakePicture(this, 1204, 14, 17, 16, 16);
  toner->setFocusProxy(MakeTextControl<QRadioButton>(this, kTonerOn, "On", 44, 21, 50, 10));
  MakeTextControl<QRadioButton>(this, kTonerOff, "Off", 96, 21, 50, 10);

  auto* resolution = MakeTextControl<QGroupBox>(this, 1205, "&Resolution", 7, 40, 238, 30);
  MakePicture(this, 1220, 14, 50, 16, 16);
  resolution->setFocusProxy(MakeControl<QComboBox>(this, kResolutionList, 44, 51, 100, 14));

  MakeTextControl<QGroupBox>(this, 1211, "Print Density", 7, 73, 238, 60);
  MakePicture(this, 1221, 14, 84, 16, 16);
  MakeTextControl<QLabel>(this, 1215, "-50", 44, 88, 18, 8);
  slider_ = MakeControl<QSlider>(this, kSlider, 62, 85, 124, 14);
  MakeTextControl<QLabel>(this, 1216, "+50", 190, 88, 18, 8);
  MakeTextControl<QLabel>(this, 1217, "Density Level", 44, 101, 60, 8);
  MakeControl<QLabel>(this, kDensityText, 106, 101, 24, 8);
  MakePicture(this, 1222, 44, 114, 14, 14);
  MakeTextControl<QPushButton>(this, kLighten, "&Lighten", 60, 114, 50, 14);
  MakeTextControl<QPushButton>(this, kInitialize, "Ini&tialize", 114, 114, 50, 14);
  MakePicture(this, 1223, 168, 114, 14, 14);
  MakeTextControl<QPushButton>(this, kDarken, "Dar&ken", 184, 114, 50, 14);

  MakeTextControl<QGroupBox>(this, 1228, "Advanced Options", 7, 136, 238, 30);
  MakeTextControl<QCheckBox>(this, kGrayScale, "&Gray Scale Print", 14, 152, 100, 10);
  MakeTextControl<QPushButton>(this, kAdvanced, "Ad&vanced ...", 170, 149, 68, 14);

  MakeTextControl<QPushButton>(this, kRestoreDefaults, "Restore &Defaults", 100, 200, 75, 14);
  MakeTextControl<QPushButton>(this, kAbout, "A&bout ...", 180, 200, 65, 14);
  AddPreviewPanels(this);

  // For Lighten and Darken this connection serves the keyboard, because the event filter consumes
  // left mouse presses before the button can turn them into clicks.
  for (QPushButton* button : findChildren<QPushButton*>())
    connect(button, &QPushButton::clicked, this, [this, button] { Command(button->objectName().toInt()); });
  for (QRadioButton* radio : findChildren<QRadioButton*>())
    connect(radio, &QRadioButton::clicked, this, [this, radio] { Command(radio->objectName().toInt()); });
  connect(ControlOf<QCheckBox>(this, kGrayScale), &QCheckBox::clicked, this, [this] { Command(kGrayScale); });
  connect(ControlOf<QComboBox>(this, kResolutionList), &QComboBox::activated, this,
          [this] { Command(kResolutionList); });
  // Fires for moves made by the user and by code alike; OnSliderMoved tells them apart by
  // comparing with the stored density.
  connect(slider_, &QSlider::valueChanged, this, &PrintQualityPage::OnSliderMoved);
  repeat_.setInterval(kRepeatTick);
  connect(&repeat_, &QTimer::timeout, this, &PrintQualityPage::RepeatTick);
}

void PrintQualityPage::Initialise() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  static constexpr std::pair<int, UINT> kTexts[] = {
      {1201, 11201},     {kTonerOn, 11007},    {kTonerOff, 11008}, {1205, 11202},       {1211, 11203},
      {kLighten, 11204}, {kInitialize, 11209}, {kDarken, 11205},   {1215, 11206},       {1216, 11207},
      {1217, 11208},     {1228, 11210},        {kAdvanced, 11211}, {kGrayScale, 11212}, {kRestoreDefaults, 11005},
      {kAbout, 11006}};
  for (const auto& [id, text] : kTexts) SetControlText(this, id, text);
  FillComboFromList(this, kResolutionList, context->settings.QualitySettings.Resolution);
  slider_->setRange(0, 100);
  slider_->setSingleStep(1);
  slider_->setPageStep(10);
  slider_->setTickInterval(10);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setOrientation(Qt::Horizontal);
  // The filter sees events before the control does: keys and wheel on the slider, mouse buttons on
  // Lighten and Darken.
  slider_->installEventFilter(this);
  ControlOf<QPushButton>(this, kLighten)->installEventFilter(this);
  ControlOf<QPushButton>(this, kDarken)->installEventFilter(this);
  Refresh();
  // Unless the setting turns it on, the gray scale box is removed altogether, which is why Refresh
  // tests for it before use.
  if (IniInt(u"UI", u"SlowSpeed", 0) == 0) delete ControlOf<QCheckBox>(this, kGrayScale);
  for (const TooltipRow& row : TooltipRows(TooltipPage::PrintQuality)) AddControlTooltip(this, row);
}

void PrintQualityPage::Refresh() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  const driverrecord::QualitySettings& quality = context->settings.QualitySettings;
  ControlOf<QRadioButton>(this, quality.TonerSaving == 1 ? kTonerOn : kTonerOff)->setChecked(true);
  SelectComboValue(ControlOf<QComboBox>(this, kResolutionList), quality.Resolution, 0);
  ShowDensity();
  if (auto* gray = ControlOf<QCheckBox>(this, kGrayScale)) gray->setChecked(quality.SlowSpeed != 0);
}

void PrintQualityPage::ShowDensity() {
  SheetContext* context = Context();
  if (context == nullptr) return;
  INT& density = context->settings.QualitySettings.Density;
  // Limits the stored value itself, not a copy. A step of 10 from 45 gives 55, which is stored as
  // 50.
  ClampToRange(&density, kMinDensity, kMaxDensity);
  // The density is already final here, so the valueChanged signal this may cause finds matching
  // numbers in OnSliderMoved and ends there.
  slider_->setValue(density + 50);
  // The sign is added by hand to the absolute value: 7 gives "+7", -7 gives "-7", and 0 gets a
  // blank in place of a sign.
  const char sign = density > 0 ? '+' : density < 0 ? '-' : ' ';
  ControlOf<QLabel>(this, kDensityText)->setText(QString(QChar(sign)) + QString::number(std::abs(density)));
}

// The sum may leave the range for a moment; ShowDensity brings it back before Changed is called.
void PrintQualityPage::StepDensity(INT delta) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  context->settings.QualitySettings.Density += delta;
  ShowDensity();
  Changed();
}

void PrintQualityPage::OnSliderMoved(int position) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  INT& density = context->settings.QualitySettings.Density;
  // Equal values mean that the slider was moved by ShowDensity. Without this test a mere display
  // update would be reported as a change by the user.
  if (position == density + 50) return;
  density = position - 50;
  ShowDensity();
  Changed();
}

bool PrintQualityPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == slider_) {
    // Returning true keeps the key from the slider, which would otherwise move a second time.
    // Other keys pass through, and any move they cause arrives in OnSliderMoved.
    if (event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageUp:
          StepDensity(10);
          return true;
        case Qt::Key_PageDown:
          StepDensity(-10);
          return true;
        case Qt::Key_Up:
          StepDensity(1);
          return true;
        case Qt::Key_Down:
          StepDensity(-1);
          return true;
        default:
          return false;
      }
    }
    if (event->type() == QEvent::Wheel) {
      // Each wheel event counts as one step, however large its delta. A purely horizontal one has
      // y = 0 and is consumed without a step.
      const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (delta != 0) StepDensity(delta > 0 ? 1 : -1);
      return true;
    }
    return false;
  }
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button == nullptr) return false;
  // The press steps and starts the repeat; the release ends it before the button sees it, so a
  // mouse press never adds a click step.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    // The second press of a quick pair arrives as a double click, so it is handled like a first
    // press; otherwise fast clicking would lose steps.
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    // The button never sees the press, so its pressed look is set by hand. RepeatTick also relies
    // on this state to know that the button is still held.
    button->setDown(true);
    StartRepeat(button->objectName().toInt() == kDarken ? 1 : -1);
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    button->setDown(false);
    StopRepeat();
    return true;
  }
  return false;
}

void PrintQualityPage::StartRepeat(INT delta) {
  repeatDelta_ = delta;
  ticks_ = 0;
  // The start time is taken before the first step, so the time that step needs counts towards the
  // repeat delay.
  pressed_ = RepeatClock().Now();
  StepDensity(delta);
  repeat_.start();
}

// Counts the ticks the clock has passed since the press; from the fifth on each one steps.
void PrintQualityPage::RepeatTick() {
  auto* button = ControlOf<QPushButton>(this, repeatDelta_ > 0 ? kDarken : kLighten);
  // The number of ticks due comes from the clock, not from the number of timer events, so late
  // events are made up for. If 700 ms have passed and ticks_ is 4, the loop runs for ticks 5, 6
  // and 7 and steps three times.
  const auto due = (RepeatClock().Now() - pressed_) / kRepeatTick;
  // The button is tested on each pass, so catching up stops as soon as it is no longer down.
  while (ticks_ < due && button != nullptr && button->isDown()) {
    ++ticks_;
    if (ticks_ >= kFirstRepeatTick) StepDensity(repeatDelta_);
  }
}

// Only the timer stops; the counters are reset by the next StartRepeat.
void PrintQualityPage::StopRepeat() { repeat_.stop(); }

void PrintQualityPage::Command(int id) {
  SheetContext* context = Context();
  if (context == nullptr) return;
  driverrecord::PrinterData& settings = context->settings;
  driverrecord::QualitySettings& quality = settings.QualitySettings;
  switch (id) {
    case kTonerOn:
    case kTonerOff: {
      // The On button alone decides the value, whichever of the two was clicked.
      const INT saving = ControlOf<QRadioButton>(this, kTonerOn)->isChecked() ? 1 : 0;
      if (saving == quality.TonerSaving) return;
      quality.TonerSaving = saving;
      break;
    }
    case kResolutionList: {
      const INT chosen = GetComboSelection(this, id);
      if (chosen == quality.Resolution) return;
      quality.Resolution = chosen;
      break;
    }
    case kLighten:
    case kDarken:
      // Returns directly because StepDensity has already updated the display and reported the
      // change.
      StepDensity(id == kDarken ? 1 : -1);
      return;
    case kInitialize:
      // Refresh below then moves the slider to its middle position, 50.
      quality.Density = 0;
      break;
    case kGrayScale:
      quality.SlowSpeed = ControlOf<QCheckBox>(this, kGrayScale)->isChecked() ? 1 : 0;
      break;
    case kRestoreDefaults: {
      ReadCountryCode();
      driverrecord::PrinterData defaults{};
      DefaultPrinterData(defaults);
      // The density stays: only Initialize resets it.
      const INT density = quality.Density;
      // Replaces the whole group, so the saved density has to be put back afterwards.
      quality = defaults.QualitySettings;
      quality.Density = density;
      // These two fields lie outside the quality group and are restored one by one; the other
      // paper settings stay as they are.
      settings.PaperSettings.GraphicEnhanced = defaults.PaperSettings.GraphicEnhanced;
      settings.ResolutionIndex = defaults.ResolutionIndex;
      DefaultsRestored({kTonerOff});
      return;
    }
    case kAbout:
      ShowAboutDialog(*this);
      return;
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

QWidget* MakePrintQualityPage(QWidget* parent) { return new PrintQualityPage(parent); }

INT_PTR PrintQualityPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return RunDocumentPage(window, message, wParam, lParam, kHelpContext);
}

}  // namespace qx71xpui
