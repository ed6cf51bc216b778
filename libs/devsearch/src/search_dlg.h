#pragma once

// CSearchDlg: the progress dialog shown while the search agent runs on a worker thread. It
// closes by itself when the agent ends; the user cannot close it.
#include <QDialog>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/types.h"

class CFindhawkDLLApp;
class QLabel;
class QProgressBar;
class QTimer;

class CSearchDlg : public QDialog {
 public:
  // `tickClock` drives the progress bar; by default the application's clock.
  CSearchDlg(CFindhawkDLLApp& app, QWidget* parent, platform::Clock* tickClock = nullptr);
  ~CSearchDlg() override;

  // 0 (the default) takes the setting.
  void SetSearchPort(WORD port) { searchPort_ = port; }
  void SetTimeout(int seconds) { timeout_ = seconds; }
  int Result() const { return result_; }

  QProgressBar* ProgressBar() const { return progressBar_; }
  bool Searching() const { return workerRunning_.load(); }

  int exec() override;
  void reject() override;

 private:
  void OnInitDialog();
  void OnTimer();

  CFindhawkDLLApp& app_;
  platform::Clock& tickClock_;
  WORD searchPort_ = 0;
  int timeout_ = 0;
  DWORD startTick_ = 0;
  std::thread worker_;
  std::atomic<bool> workerRunning_{false};
  int result_ = 0;  // written by the worker before it clears workerRunning_
  QLabel* label_;
  QProgressBar* progressBar_;
  QTimer* timer_;
};
