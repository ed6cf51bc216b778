#pragma once

// A page with the step panel on its left: up to six step items joined by connectors on a light
// panel of their own, the page's own step highlighted.
#include <vector>

#include "rollout_ui/custom_bitmap_button.h"
#include "rollout_ui/form_installer_base.h"
#include "rollout_ui/step_filter.h"

namespace rollout {

// A step item of the panel.
class CProgressPanel : public CCustomBitmapButton {
 public:
  using CCustomBitmapButton::CCustomBitmapButton;
};

class CFormInstallerProgressView : public CFormInstallerBase {
 public:
  using CFormInstallerBase::CFormInstallerBase;
  ~CFormInstallerProgressView() override;

  void OnInitialUpdate(CRolloutDoc* document) override;
  // The page's step text ids (none by default) and its own step (0 by default).
  virtual std::vector<UINT> GetSteps() { return {}; }
  virtual UINT GetCurrentStep() { return 0; }

  // Before the page is shown: redraws the panel when the step list changed.
  void RefreshStepPanel();
  // The steps of `table` that apply to the document's current choices; none without a document.
  std::vector<UINT> FilterSteps(std::span<const UINT> table) const;
  // The installation pages' steps of the local or the network connection.
  std::vector<UINT> InstallSteps(bool local) const {
    return local ? FilterSteps(kLocalInstallSteps) : FilterSteps(kNetworkInstallSteps);
  }

  UINT GetStepTextId(std::size_t index) const;
  bool IsCurrentStep(std::size_t index) const;
  const std::vector<CProgressPanel*>& StepItems() const { return items_; }
  const std::vector<CCustomBitmapButton*>& Connectors() const { return connectors_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateStepPanel();
  void ClearStepPanel();
  bool UpdateStepList();

  std::vector<CProgressPanel*> items_;
  std::vector<CCustomBitmapButton*> connectors_;
  std::vector<UINT> remembered_;
};

}  // namespace rollout
