#pragma once

// The end pages of an installation. The network one leads on to the post-install settings page
// when that page can work (`CanShowSettings`), and otherwise ends the installer, offering "Back to
// Top" instead when the media asks for it; the local one always ends the installer.
#include "rollout_ui/form_installer_progress_view.h"

namespace rollout {

class CFormInstallEndBase : public CFormInstallerProgressView {
 public:
  CFormInstallEndBase(const char* className, int templateId);
  void SetupControls() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;

  virtual void OnFinish() = 0;
  void OnBackToTop();

 protected:
  // Whether "Back to Top" shows.
  virtual bool OffersBackToTop();
};

class CFormNetworkConfirmInstallationEnd : public CFormInstallEndBase {
 public:
  CFormNetworkConfirmInstallationEnd();
  // Finish: on to the settings page when it can work, else the installer ends.
  void OnFinish() override;

 protected:
  bool OffersBackToTop() override;
  void showEvent(QShowEvent* event) override;
};

class CFormLocalConfirmInstallationEnd : public CFormInstallEndBase {
 public:
  CFormLocalConfirmInstallationEnd();
  void SetupControls() override;
  void OnFinish() override;
};

}  // namespace rollout
