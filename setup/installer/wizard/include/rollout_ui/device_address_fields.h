#pragma once

// The address control (5064), the ":" (5102) and the HTTP port edit (5103) that the device
// address page and the machine settings page share, with the device search that fills them.
#include "platform/types.h"
#include "rollout_ui/focus_edit.h"
#include "rollout_ui/ip_address_ctrl.h"

namespace rollout {

class CFormInstallerBase;
class CRolloutDoc;
class InstallChoices;

class DeviceAddressFields {
 public:
  // Makes the three controls on `page`; the edit takes up to five digits.
  explicit DeviceAddressFields(CFormInstallerBase& page);

  // The stored address (0 when it is no four-part address) and port into the controls.
  void Load(const InstallChoices& choices);
  // The control's address into the choices; the port only when the edit holds one of 1 to 65535.
  void Save(InstallChoices& choices) const;
  // The address the control holds now.
  DWORD Address() const;
  // Leaving the port edit: shows the port it would store, the stored one for a text that is none.
  void OnPortKillFocus(WORD storedPort);
  // The search: with SearchTiming 1 up to three searches until one finds a device, then the search
  // dialog from the shown address and `storedPort`; a chosen device is shown, not stored.
  void Search(CRolloutDoc& document, WORD storedPort);

  CIPAddressCtrl* AddressControl() const { return address_; }
  CFocusEdit* PortEdit() const { return port_; }

 private:
  CFormInstallerBase& page_;
  CIPAddressCtrl* address_;
  CFocusEdit* port_;
};

}  // namespace rollout
