#pragma once

// The read-only module lists of both connections: the confirmation before installing, the
// add-or-update choice over the installed software, and the update confirmation. Each lists the
// modules of its connection's list that it names; with the media's InstallStep the list stays
// inside the page's text 5075 and a tooltip shows it whole.
#include "rollout_ui/confirm_module_view.h"

class QRadioButton;

namespace rollout {

class ModuleList;

class CFormModuleConfirmBase : public CFormInstallerConfirmModuleView {
 public:
  CFormModuleConfirmBase(const char* className, int templateId, bool local, std::span<const ControlPair> layout,
                         std::span<const ControlPair> texts, std::span<const ControlPair> fonts);
  void SetupControls() override;
  int GetItemCount() override;
  bool GetItem(int i, UINT& nameId, int& moduleId, int& parentId) override;

 protected:
  // Whether the page lists module `id` of its list.
  virtual bool Lists(int id) = 0;
  ModuleList& List();
  bool IsLocal() const { return local_; }

 private:
  bool local_;
};

// The modules to install; "Install" starts the installing page.
class CFormConfirmInstallationBase : public CFormModuleConfirmBase {
 public:
  CFormConfirmInstallationBase(const char* className, int templateId, bool local);
  void SetupControls() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;

 protected:
  bool Lists(int id) override;
};

// The installed software, and whether to add to it or update it.
class CFormSelectAddOrUpdateBase : public CFormModuleConfirmBase {
 public:
  CFormSelectAddOrUpdateBase(const char* className, int templateId, bool local);
  void SetupControls() override;
  void LoadFromDocument() override;
  bool SaveToDocument() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;
  void OnNext();

 protected:
  bool Lists(int id) override;
  void showEvent(QShowEvent* event) override;

 private:
  int& Choice();

  QRadioButton* add_;
  QRadioButton* update_;
};

// The modules an update replaces; "Install" with nothing listed leads to the update end page.
class CFormConfirmUpdateBase : public CFormModuleConfirmBase {
 public:
  CFormConfirmUpdateBase(const char* className, int templateId, bool local);
  void SetupControls() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;
  void OnInstall();

 protected:
  bool Lists(int id) override;
  void showEvent(QShowEvent* event) override;
};

class CFormNetworkConfirmInstallation : public CFormConfirmInstallationBase {
 public:
  CFormNetworkConfirmInstallation() : CFormConfirmInstallationBase("CFormNetworkConfirmInstallation", 210, false) {}
};
class CFormLocalConfirmInstallation : public CFormConfirmInstallationBase {
 public:
  CFormLocalConfirmInstallation() : CFormConfirmInstallationBase("CFormLocalConfirmInstallation", 227, true) {}
};
class CFormNetworkSelectAddOrUpdate : public CFormSelectAddOrUpdateBase {
 public:
  CFormNetworkSelectAddOrUpdate() : CFormSelectAddOrUpdateBase("CFormNetworkSelectAddOrUpdate", 218, false) {}
};
class CFormLocalSelectAddOrUpdate : public CFormSelectAddOrUpdateBase {
 public:
  CFormLocalSelectAddOrUpdate() : CFormSelectAddOrUpdateBase("CFormLocalSelectAddOrUpdate", 223, true) {}
};
class CFormNetworkConfirmUpdate : public CFormConfirmUpdateBase {
 public:
  CFormNetworkConfirmUpdate() : CFormConfirmUpdateBase("CFormNetworkConfirmUpdate", 219, false) {}
};
class CFormLocalConfirmUpdate : public CFormConfirmUpdateBase {
 public:
  CFormLocalConfirmUpdate() : CFormConfirmUpdateBase("CFormLocalConfirmUpdate", 225, true) {}
};

}  // namespace rollout
