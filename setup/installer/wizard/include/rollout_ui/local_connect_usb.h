#pragma once

// Page 25: after a local installation, asks the user to connect the machine by USB and waits.
// Once a second it compares the driver instances of the printer and imaging classes with those of
// the page's start; when every added instance is a model the installed USB drivers' INF files
// name, and at least one has come for each hardware identifier they name, it marks the USB
// modules connected, applies the medium's setting actions to the new print queue and goes to the
// local end page. Devices present when the page showed do not count.
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "rollout/printer_list.h"
#include "rollout/usb_connect_monitor.h"
#include "rollout_ui/form_installer_progress_view.h"

namespace rollout {

class CAnimationStatic;

inline constexpr int kUsbWatchTimerId = 0x555342;

class CFormLocalConnectUSB : public CFormInstallerProgressView {
 public:
  // The model names a device of one hardware identifier may carry.
  using ExpectedModelNames = std::vector<std::string>;

  CFormLocalConnectUSB();
  ~CFormLocalConnectUSB() override;

  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override { return 40029; }
  void SetupControls() override;

  void OnShowWindow(bool show);
  // The posted start of the wait: the timer, the first snapshot, the printers before.
  void OnStartWatch();
  // A timer tick; only UsbWatchTimer counts.
  void OnUsbTimer(int id);
  bool CheckArrivals();
  void SetExpectedCount(std::size_t count);
  bool NeedsPrinterSnapshot();
  void ApplyArrivalActions();

  const std::vector<ExpectedModelNames>& ExpectedNames() const { return expected_; }
  bool IsWatching() const { return watchDue_.has_value(); }
  // The ticks of UsbWatchTimer handled so far, so a test can wait for the next one.
  int WatchTicks() const { return watchTicks_; }
  CAnimationStatic* Animation() const { return animation_; }

  // UsbWatchTimer runs on this clock (null: the system's); the clock before.
  static platform::Clock* SetClockForTesting(platform::Clock* clock);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void SetWatchTimer();
  void KillWatchTimer();
  void PollWatchTimer();

  CAnimationStatic* animation_ = nullptr;
  CUSBConnectMonitor monitor_;
  PrinterList printers_;
  std::vector<ExpectedModelNames> expected_;
  // UsbWatchTimer: its due time on the clock, looked at by a short Qt timer.
  QTimer poll_;
  std::optional<std::chrono::steady_clock::time_point> watchDue_;
  int watchTicks_ = 0;
};

}  // namespace rollout
