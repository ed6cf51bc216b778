/*
 * Waits on a wizard page until the expected USB devices are plugged in. Showing the page collects
 * the model names for the selected modules, then a queued call records the devices, and if needed
 * the printers, present before the connection. About once a second a fresh device snapshot is
 * compared with that baseline; when the new devices match, the setting actions are applied and the
 * wizard moves to the end page. The steps share the expected names, the snapshots and the due
 * time, so the baseline has to be taken before a check means anything.
 */
#include "rollout_ui/local_connect_usb.h"

#include <QLabel>
#include <QMetaObject>
#include <QShowEvent>
#include <algorithm>

#include "platform/string_table.h"
#include "platform/text.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/animation_static.h"
#include "rollout_ui/installer_buttons.h"
#include "rollout_ui/rollout_app.h"

namespace rollout {
namespace {

constexpr int kCancel = 5008, kAnimation = 5074, kText = 5089, kFrame = 5039;
constexpr int kLocalEndPage = 24;
constexpr std::chrono::milliseconds kWatchInterval{1000};
// How often the page looks at the clock for UsbWatchTimer.
constexpr std::chrono::milliseconds kPollInterval{50};

constexpr UINT kSteps[] = {40025, 40026, 40027, 40028, 40029, 40030};

constexpr ControlPair kLayout[] = {{kFrame, 8227}, {kText, 8228}, {kAnimation, 8229}, {kCancel, 8004}, {0, 0}};
constexpr ControlPair kTexts[] = {{kCancel, 40011}, {kText, 40062}, {0, 50000}, {0, 0}};
constexpr ControlPair kFonts[] = {{5048, 3}, {kText, 3}, {0, 0}};

// The page's layout strings and text.
const platform::StringTableEntry kPageStrings[] = {
    {8227, u"331,95,420,410"},
    {8228, u"361,107,360,45"},
    {8229, u"385,161,330,260"},
    {40062, u"Connect the machine to the computer with a USB cable."},
};

// Holds one replacement clock for the whole program; while it is null, WatchClock falls back to
// the system clock. The pointer is stored as given, so a clock set here must outlive its use.
platform::Clock*& ClockHook() {
  static platform::Clock* clock = nullptr;
  return clock;
}

platform::Clock& WatchClock() { return ClockHook() ? *ClockHook() : platform::SystemClock(); }

bool HasUsbPage(const ModuleData& record) { return (record.entry->pageFlags & kPageUsbConnect) != 0; }

}  // namespace

CFormLocalConnectUSB::CFormLocalConnectUSB()
    : CFormInstallerProgressView("CFormLocalConnectUSB", 229, kLayout, kTexts, kFonts) {
  static const platform::ModuleStringTable strings(kPageStrings);
  auto* frame = new QLabel(this);
  frame->setObjectName(QString::number(kFrame));
  auto* text = new QLabel(this);
  text->setObjectName(QString::number(kText));
  text->setWordWrap(true);
  animation_ = new CAnimationStatic(this);
  animation_->setObjectName(QString::number(kAnimation));
  auto* cancel = new CInstallerMiddleButton;
  cancel->Attach(kCancel, this);
  QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { OnQuit(); });
  poll_.setInterval(kPollInterval);
  QObject::connect(&poll_, &QTimer::timeout, this, [this] { PollWatchTimer(); });
}

// The animation widget was created with this page as its parent, so Qt deletes it after this body
// has run and it can still be used here.
CFormLocalConnectUSB::~CFormLocalConnectUSB() {
  KillWatchTimer();
  animation_->StopAnimation();
}

std::vector<UINT> CFormLocalConnectUSB::GetSteps() { return FilterSteps(kSteps); }

void CFormLocalConnectUSB::SetupControls() {
  SetButtonFont(static_cast<CCustomBitmapButton*>(Control(kCancel)), 1);
  LoadUsbConnectionFrames(*animation_);
}

// Returns the clock set before, so that a test can put it back afterwards.
platform::Clock* CFormLocalConnectUSB::SetClockForTesting(platform::Clock* clock) {
  platform::Clock* previous = ClockHook();
  ClockHook() = clock;
  return previous;
}

// The page's own showing and hiding; the frame's minimizing and restoring (spontaneous) leave the
// wait as it is.
void CFormLocalConnectUSB::showEvent(QShowEvent* event) {
  CFormInstallerProgressView::showEvent(event);
  if (!event->spontaneous()) OnShowWindow(true);
}

void CFormLocalConnectUSB::hideEvent(QHideEvent* event) {
  CFormInstallerProgressView::hideEvent(event);
  if (!event->spontaneous()) OnShowWindow(false);
}

void CFormLocalConnectUSB::OnShowWindow(bool show) {
  if (!show || GetDocument() == nullptr) return;
  CInstallerModuleManager& modules = GetDocument()->Modules();
  expected_.clear();
  std::vector<std::string> names, hardwareIds;
  for (const ModuleData& record : modules.LocalList().Records()) {
    if (modules.IsSelected(record.Id()) && HasUsbPage(record)) modules.GetInfModels(record.Id(), names, &hardwareIds);
  }
  // The slots must exist before the loop writes expected_[i]; slot i belongs to hardware ID i.
  SetExpectedCount(hardwareIds.size());
  for (std::size_t i = 0; i < hardwareIds.size(); ++i)
    modules.FindModelsForHardwareId(hardwareIds[i].c_str(), expected_[i]);
  animation_->StartAnimation();
  // Queued, so that the show event finishes before OnStartWatch begins to enumerate the registry
  // and the printers.
  QMetaObject::invokeMethod(
      this, [this] { OnStartWatch(); }, Qt::QueuedConnection);
}

void CFormLocalConnectUSB::SetExpectedCount(std::size_t count) { expected_.assign(count, {}); }

void CFormLocalConnectUSB::OnStartWatch() {
  SetWatchTimer();
  monitor_.Reset();
  CUSBConnectMonitor::FreeSubkeyArrays(monitor_.FirstSnapshot());
  for (CUSBConnectMonitor::REGISTRY_STRING& entry : monitor_.FirstSnapshot())
    CUSBConnectMonitor::EnumClassSubkeys(entry);
  if (NeedsPrinterSnapshot()) {
    printers_.Clear();
    printers_.Enumerate(printers_.before);
  }
}

// True as soon as one processed module with a USB page has setting actions, which is when
// ApplyArrivalActions needs a printer list from before the connection to tell the new printer.
bool CFormLocalConnectUSB::NeedsPrinterSnapshot() {
  if (GetDocument() == nullptr) return false;
  CInstallerModuleManager& modules = GetDocument()->Modules();
  const DeviceSelection& devices = GetDocument()->Devices();
  for (const ModuleData& record : modules.ByConnection().Records()) {
    if (record.processed && HasUsbPage(record) && devices.HasSettingActions(record.Id())) return true;
  }
  return false;
}

void CFormLocalConnectUSB::OnUsbTimer(int id) {
  if (id != kUsbWatchTimerId) return;
  ++watchTicks_;
  // The wait is stopped before the check and started anew after a failed one, so the next second
  // counts from the end of the check.
  KillWatchTimer();
  if (CheckArrivals()) {
    animation_->StopAnimation();
    if (GetDocument() != nullptr) GetDocument()->Modules().MarkUsbConnected();
    ApplyArrivalActions();
    if (CRolloutApp* app = CRolloutApp::Current()) app->GoToPage(kLocalEndPage);
    return;
  }
  SetWatchTimer();
}

bool CFormLocalConnectUSB::CheckArrivals() {
  CUSBConnectMonitor::FreeSubkeyArrays(monitor_.CurrentSnapshot());
  for (CUSBConnectMonitor::REGISTRY_STRING& entry : monitor_.CurrentSnapshot())
    CUSBConnectMonitor::EnumClassSubkeys(entry);
  monitor_.Compare();
  const std::size_t added = monitor_.GetAddedCount();
  // At least as many new devices as hardware IDs are needed: with two expected and one added, the
  // wait goes on. With none expected, a new device finds no match below and the answer stays
  // false.
  if (added == 0 || added < expected_.size()) return false;
  // Each new description must equal a model name in some slot; one unrelated device makes the
  // whole check fail.
  for (std::size_t n = 0; n < added; ++n) {
    const std::string description = platform::WideToUtf8(monitor_.GetAddedDeviceDescription(n));
    const bool expected = std::any_of(expected_.begin(), expected_.end(), [&](const ExpectedModelNames& names) {
      return std::find(names.begin(), names.end(), description) != names.end();
    });
    if (!expected) return false;
  }
  return true;
}

// The first new printer gives its name to the setting actions; when no printer is new they get a
// null name.
void CFormLocalConnectUSB::ApplyArrivalActions() {
  if (GetDocument() == nullptr) return;
  printers_.Enumerate(printers_.after);
  printers_.DiffNew();
  std::vector<PRINTER_INFO_2W*> added;
  printers_.CopyTo(added);
  const char16_t* printer = added.empty() ? nullptr : added.front()->pPrinterName;
  CInstallerModuleManager& modules = GetDocument()->Modules();
  const DeviceSelection& devices = GetDocument()->Devices();
  for (const ModuleData& record : modules.LocalList().Records()) {
    const int id = record.Id();
    if (modules.ByConnection().Contains(id) && modules.WasProcessed(id) && HasUsbPage(record) &&
        devices.HasSettingActions(id))
      devices.ApplySettingActions(id, printer);
  }
}

// The due time comes from WatchClock and not from the Qt timer, so a replacement clock decides
// when the wait ends. The timer only looks every 50 ms: a wait due at 1000 ms ends at the first
// poll at or after that.
void CFormLocalConnectUSB::SetWatchTimer() {
  watchDue_ = WatchClock().Now() + kWatchInterval;
  poll_.start();
}

void CFormLocalConnectUSB::KillWatchTimer() {
  watchDue_.reset();
  poll_.stop();
}

void CFormLocalConnectUSB::PollWatchTimer() {
  // An empty watchDue_ means that no wait is running, so a stray poll does nothing.
  if (watchDue_ && WatchClock().Now() >= *watchDue_) OnUsbTimer(kUsbWatchTimerId);
}

}  // namespace rollout
