#pragma once

// The installing page: lists the modules about to be installed or updated, installs them on a
// worker thread of its own as soon as it is shown, marks each module's row when it is done,
// applies each module's setting actions to the printer it added, collects the new printers for
// the pages after it, writes the desktop shortcut to the device and moves on by itself. It has no
// buttons. What the worker must do on the page (marking a row, the next page) goes to the GUI
// thread and waits for it there. The rows are those of the read-only module list base, each with
// its result bullet.
#include <atomic>
#include <functional>

#include "platform/clock.h"
#include "rollout/execution.h"
#include "rollout/printer_list.h"
#include "rollout_ui/confirm_module_view.h"
#include "rollout_ui/install_worker_state.h"

namespace rollout {

// Result bullets of a row, once its module is done.
inline constexpr UINT kBulletInstalled = 30010;
inline constexpr UINT kBulletFailed = 30011;

class CFormNowInstalling : public CFormInstallerConfirmModuleView {
 public:
  CFormNowInstalling();
  ~CFormNowInstalling() override;

  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;
  void SetupControls() override;
  // There is no Cancel while the page installs: Esc does nothing.
  void OnCancel() override {}

  // The modules of the chosen connection's list, and whether the one at `position` is listed.
  int GetItemCount() override;
  bool GetItem(int position, UINT& nameId, int& moduleId, int& parentId) override;

  // Command 5027: starts an installation unless one runs.
  void OnInstall();
  // Command 5096: marks the row of the worker's current module.
  void OnModuleDone();
  // Command 5021: the page after the installation.
  void OnNext();

  // The Windows Installer engine is recent, or its redistributable on the medium ran and ended
  // well; otherwise the user is told and the page before comes back.
  bool EnsureMsiEngine();
  void MarkModuleDone(int id);
  bool TakesSettingActions(int id);
  void ApplyModuleSettingActions(int id);
  void CollectNewPrinters();
  void CreatePrinterShortcut();

  bool IsRunning() const { return running_.load(); }
  const InstallWorkerState& Worker() const { return worker_; }
  // The clock of the pause before the next page.
  void SetClock(platform::Clock& clock) { clock_ = &clock; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  static void AfterInstall(void* owner, int state);
  static void InstallWorker(InstallWorkerState& worker);
  // Runs `command` on the GUI thread and waits for it, as a window command sent to the page.
  void SendCommand(const std::function<void()>& command);

  InstallWorkerState worker_;
  qel::execution redistributable_;
  PrinterList printersAtStart_;
  PrinterList printersPerModule_;
  std::atomic<bool> running_{false};
  std::atomic<bool> closing_{false};
  platform::Clock* clock_ = &platform::SystemClock();
};

}  // namespace rollout
