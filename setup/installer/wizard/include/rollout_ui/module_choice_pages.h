#pragma once

// The driver and utility check lists of both connections: the modules of one install step (every
// module without the media's InstallStep), checked as the document holds them, and Next on to the
// utility list, the setup chain, or message 40008 with nothing to install.
#include "rollout_ui/custom_module_view.h"

namespace rollout {

class ModuleList;

class CFormModuleChoiceBase : public CFormInstallerCustomModuleView {
 public:
  // `step` 1 lists drivers (list 1), 2 utilities (list 2). `utilityPage` is where a driver list
  // goes when a utility is left for step 2 (0 on a utility list); `localAdded` marks the local
  // lists that add to installed software.
  CFormModuleChoiceBase(const char* className, int templateId, bool local, int step, int utilityPage, bool localAdded);
  void SetupControls() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;
  int GetItemCount() override;
  bool GetItem(int i, UINT& nameId, UINT& descriptionId, int& moduleId, int& parentId) override;
  bool GetItemState(int i, bool& checked, bool& enabled) override;
  void SetItemState(int moduleId, bool checked) override;

  void OnNext();

 private:
  ModuleList& List();

  bool local_;
  int step_;
  int utilityPage_;
  bool localAdded_;
};

class CFormNetworkSetDriversKind : public CFormModuleChoiceBase {
 public:
  CFormNetworkSetDriversKind() : CFormModuleChoiceBase("CFormNetworkSetDriversKind", 213, false, 1, 30, false) {}
};
class CFormNetworkSelectAddedDriver : public CFormModuleChoiceBase {
 public:
  CFormNetworkSelectAddedDriver() : CFormModuleChoiceBase("CFormNetworkSelectAddedDriver", 220, false, 1, 31, false) {}
};
class CFormNetworkSetUtilitiesKind : public CFormModuleChoiceBase {
 public:
  CFormNetworkSetUtilitiesKind() : CFormModuleChoiceBase("CFormNetworkSetUtilitiesKind", 240, false, 2, 0, false) {}
};
class CFormNetworkSelectAddedUtility : public CFormModuleChoiceBase {
 public:
  CFormNetworkSelectAddedUtility() : CFormModuleChoiceBase("CFormNetworkSelectAddedUtility", 239, false, 2, 0, false) {}
};
class CFormLocalSetDriversKind : public CFormModuleChoiceBase {
 public:
  CFormLocalSetDriversKind() : CFormModuleChoiceBase("CFormLocalSetDriversKind", 226, true, 1, 32, false) {}
};
class CFormLocalSelectAddedDriver : public CFormModuleChoiceBase {
 public:
  CFormLocalSelectAddedDriver() : CFormModuleChoiceBase("CFormLocalSelectAddedDriver", 224, true, 1, 33, true) {}
};
class CFormLocalSetUtilitiesKind : public CFormModuleChoiceBase {
 public:
  CFormLocalSetUtilitiesKind() : CFormModuleChoiceBase("CFormLocalSetUtilitiesKind", 242, true, 2, 0, false) {}
};
class CFormLocalSelectAddedUtility : public CFormModuleChoiceBase {
 public:
  CFormLocalSelectAddedUtility() : CFormModuleChoiceBase("CFormLocalSelectAddedUtility", 241, true, 2, 0, true) {}
};

}  // namespace rollout
