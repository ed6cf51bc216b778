#pragma once

// The update end page: the result of an update (done; done and a restart completes it; a restart
// retries what failed; retry by hand after a restart) and, when a module ran in this run, the
// choice to restart Windows at once or later, which Finish carries out.
#include <vector>

#include "rollout_ui/form_installer_progress_view.h"

class QRadioButton;

namespace rollout {

class CFormConfirmUpdateEnd : public CFormInstallerProgressView {
 public:
  CFormConfirmUpdateEnd();
  void SetupControls() override;
  void LoadFromDocument() override;
  // The restart choice into the document.
  bool SaveToDocument() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override { return 40030; }
  // Stores the choice, restarts Windows when chosen and a module ran, and ends the installer.
  void OnFinish();
  // Asks Windows to restart, with the shutdown privilege on the NT family; false when refused.
  static bool RestartWindows();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool ModuleRan();

  QRadioButton* now_ = nullptr;
  QRadioButton* later_ = nullptr;
};

}  // namespace rollout
