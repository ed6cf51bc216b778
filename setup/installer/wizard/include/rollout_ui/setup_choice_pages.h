#pragma once

// The start-up and desktop shortcut check lists: the pending modules that offer the choice, each
// checked as the document holds it; Next stores the checks and goes on along the setup chain.
#include "rollout_ui/custom_module_view.h"

namespace rollout {

class ModuleList;

class CFormSetupChoiceBase : public CFormInstallerCustomModuleView {
 public:
  // `pageFlag` is the start-up or the shortcut flag; `chainOrder` the page's place in the setup
  // chain of its connection.
  CFormSetupChoiceBase(const char* className, int templateId, bool local, DWORD pageFlag, int chainOrder,
                       std::span<const ControlPair> texts);
  void SetupControls() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;
  int GetItemCount() override;
  bool GetItem(int i, UINT& nameId, UINT& descriptionId, int& moduleId, int& parentId) override;
  bool GetItemState(int i, bool& checked, bool& enabled) override;
  void SetItemState(int moduleId, bool checked) override;

  void OnNext();

 protected:
  bool BuildsWithHeadings() const override { return false; }
  void showEvent(QShowEvent* event) override;

 private:
  ModuleList& List();

  bool local_;
  DWORD pageFlag_;
  int chainOrder_;
};

class CFormNetworkSetStartup : public CFormSetupChoiceBase {
 public:
  CFormNetworkSetStartup();
};
class CFormNetworkMakeShortCut : public CFormSetupChoiceBase {
 public:
  CFormNetworkMakeShortCut();
};
class CFormLocalMakeShortCut : public CFormSetupChoiceBase {
 public:
  CFormLocalMakeShortCut();
};

}  // namespace rollout
