#pragma once

// The machine settings page of the top menu: the machine's address and HTTP port, typed or found
// by the device search, and "Display", which opens the machine's administration page for the
// address on show. The page reloads from the document whenever it is shown or hidden, so only
// "< Back" keeps what was typed.
#include "rollout_ui/device_address_fields.h"
#include "rollout_ui/form_installer_base.h"

namespace rollout {

class CFormSetting : public CFormInstallerBase {
 public:
  CFormSetting();
  void SetupControls() override;
  void LoadFromDocument() override;
  bool SaveToDocument() override;

  // Stores the port and opens the administration page of the shown address.
  void OnDisplay();
  void OnSearch();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  DeviceAddressFields fields_;
};

}  // namespace rollout
