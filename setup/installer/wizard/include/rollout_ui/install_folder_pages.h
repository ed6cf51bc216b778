#pragma once

// The installation folder pages: the folder of a network or local installation, typed or chosen
// with Browse, checked before the setup chain goes on.
#include "rollout_ui/form_installer_progress_view.h"

class QLineEdit;

namespace rollout {

class CFormInstallFolderBase : public CFormInstallerProgressView {
 public:
  CFormInstallFolderBase(const char* className, int templateId, bool local);
  void SetupControls() override;
  void LoadFromDocument() override;
  bool SaveToDocument() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;

  void OnNext();
  // The folder picker from the stored folder; a choice is stored at once.
  void OnBrowse();

 private:
  std::u16string StoredFolder();
  void StoreFolder(const std::u16string& folder);

  bool local_;
  QLineEdit* edit_ = nullptr;
};

class CFormNetworkSetInstallationFolder : public CFormInstallFolderBase {
 public:
  CFormNetworkSetInstallationFolder() : CFormInstallFolderBase("CFormNetworkSetInstallationFolder", 214, false) {}
};

class CFormLocalSetInstallationFolder : public CFormInstallFolderBase {
 public:
  CFormLocalSetInstallationFolder() : CFormInstallFolderBase("CFormLocalSetInstallationFolder", 228, true) {}
};

}  // namespace rollout
