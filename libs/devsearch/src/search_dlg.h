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
  void SetSearchPort(WORD port) { m_wSearchPort = port; }
  void SetTimeout(int seconds) { m_nTimeout = seconds; }
  int Result() const { return m_nResult; }

  QProgressBar* ProgressBar() const { return m_pProgress; }
  bool Searching() const { return m_bWorkerRunning.load(); }

  int exec() override;
  void reject() override;

 private:
  void OnInitDialog();
  void OnTimer();

  CFindhawkDLLApp& m_app;
  platform::Clock& m_tickClock;
  WORD m_wSearchPort = 0;
  int m_nTimeout = 0;
  DWORD m_dwStartTick = 0;
  std::thread m_worker;
  std::atomic<bool> m_bWorkerRunning{false};
  int m_nResult = 0;  // written by the worker before it clears m_bWorkerRunning
  QLabel* m_pLabel;
  QProgressBar* m_pProgress;
  QTimer* m_pTimer;
};
