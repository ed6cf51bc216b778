#pragma once

// The notice that the latest software is installed already; Next leads to the update end page.
#include "rollout_ui/form_installer_progress_view.h"

namespace rollout {

class CFormAlreadyInstalledBase : public CFormInstallerProgressView {
 public:
  CFormAlreadyInstalledBase(const char* className, int templateId);
  void SetupControls() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;
};

class CFormNetworkConfirmAlreadyInstallation : public CFormAlreadyInstalledBase {
 public:
  CFormNetworkConfirmAlreadyInstallation() : CFormAlreadyInstalledBase("CFormNetworkConfirmAlreadyInstallation", 221) {}
};

class CFormLocalConfirmAlreadyInstallation : public CFormAlreadyInstalledBase {
 public:
  CFormLocalConfirmAlreadyInstallation() : CFormAlreadyInstalledBase("CFormLocalConfirmAlreadyInstallation", 231) {}
};

}  // namespace rollout
