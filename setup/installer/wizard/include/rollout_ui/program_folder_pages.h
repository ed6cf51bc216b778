#pragma once

// The program folder pages: the Start menu folder the utilities' shortcuts go to, typed or chosen
// from the folders the Start menu holds already (the user's and the common one). The folder is
// stored when an entry is chosen or the edit is left.
#include <string>
#include <vector>

#include "rollout_ui/form_installer_progress_view.h"

class QListWidget;

namespace rollout {

class CFocusEdit;

class CFormProgramFolderBase : public CFormInstallerProgressView {
 public:
  CFormProgramFolderBase(const char* className, int templateId, bool local);
  void OnInitialUpdate(CRolloutDoc* document) override;
  void SetupControls() override;
  void LoadFromDocument() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;

  void OnNext();
  void OnFolderChosen();
  void OnFolderTyped();

 private:
  bool local_;
  std::vector<std::u16string> folders_;
  CFocusEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
};

class CFormNetworkSetProgramFolder : public CFormProgramFolderBase {
 public:
  CFormNetworkSetProgramFolder() : CFormProgramFolderBase("CFormNetworkSetProgramFolder", 215, false) {}
};

class CFormLocalSetProgramFolder : public CFormProgramFolderBase {
 public:
  CFormLocalSetProgramFolder() : CFormProgramFolderBase("CFormLocalSetProgramFolder", 244, true) {}

  // The names of the folders in the Start menu's program folders, the user's first; each once.
  static std::vector<std::u16string> CollectProgramFolders();
};

}  // namespace rollout
