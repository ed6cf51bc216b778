#pragma once

// The device address page of a network installation: the machine's address and HTTP port, typed
// or found by the device search, and the desktop shortcut to its web page.
#include <memory>

#include "rollout_ui/device_address_fields.h"
#include "rollout_ui/form_installer_progress_view.h"

class QCheckBox;

namespace rollout {

class CFormNetworkInputIP : public CFormInstallerProgressView {
 public:
  CFormNetworkInputIP();
  void SetupControls() override;
  void LoadFromDocument() override;
  bool SaveToDocument() override;
  std::vector<UINT> GetSteps() override;
  UINT GetCurrentStep() override;

  // Next: stores the controls and goes on when the address is valid (message 40166 otherwise).
  void OnNext();
  void OnSearch();
  void OnPortKillFocus();

 private:
  DeviceAddressFields fields_;
  QCheckBox* shortcut_ = nullptr;
};

}  // namespace rollout
