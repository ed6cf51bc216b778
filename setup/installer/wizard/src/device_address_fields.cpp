/*
 * Joins the address and port edits of a page to the install choices and to the device search. Load
 * fills the edits, Save writes them back, and a successful search overwrites both edits without
 * touching the choices, so its result counts only after the next Save.
 */
#include "rollout_ui/device_address_fields.h"

#include <QLabel>
#include <QRegularExpressionValidator>

#include "platform/qt_text.h"
#include "rollout/manual.h"
#include "rollout/rollout_doc.h"
#include "rollout_ui/device_address.h"
#include "rollout_ui/form_installer_base.h"

namespace rollout {
namespace {

constexpr int kSearchesBeforeDialog = 3;

}  // namespace

DeviceAddressFields::DeviceAddressFields(CFormInstallerBase& page)
    : page_(page), address_(new CIPAddressCtrl(&page)), port_(new CFocusEdit(&page)) {
  address_->setObjectName("5064");
  auto* colon = new QLabel(":", &page);
  colon->setObjectName("5102");
  colon->setAlignment(Qt::AlignCenter);
  port_->setObjectName("5103");
  port_->setMaxLength(5);
  // Lets 0 and 99999 through; the range is checked on Save and on leaving the field.
  port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port_));
}

void DeviceAddressFields::Load(const InstallChoices& choices) {
  address_->SetAddress(choices.deviceAddress.ToDword());
  port_->setText(QString::number(choices.httpPort));
}

void DeviceAddressFields::Save(InstallChoices& choices) const {
  const DWORD value = Address();
  choices.deviceAddress.Set(value >> 24, value >> 16, value >> 8, value);
  choices.httpPort = PortToStore(port_->text().toStdU16String(), choices.httpPort);
}

DWORD DeviceAddressFields::Address() const {
  DWORD value = 0;
  address_->GetAddress(value);
  return value;
}

void DeviceAddressFields::OnPortKillFocus(WORD storedPort) {
  port_->setText(platform::gui::Q(PortShownOnLeave(port_->text().toStdU16String(), storedPort)));
}

void DeviceAddressFields::Search(CRolloutDoc& document, WORD storedPort) {
  // The search agent and its libraries reach the system folder first when newer; a failed copy
  // does not stop the search.
  if (CManualManager* files = document.Manuals()) files->CopySearchProgram();
  DeviceSearchLibrary& search = document.DeviceSearch();
  const HWND owner = reinterpret_cast<HWND>(&page_);
  if (document.Config().SearchTiming == 1) {
    // At most three searches run, ending at the first that reports a device. The count only ends
    // the loop; the dialog follows either way.
    for (int i = 0; i < kSearchesBeforeDialog; ++i) {
      UINT count = 0;
      search.SearchDetected(owner, count);
      if (count != 0) break;
    }
  }
  // The dialog starts from the address on screen but from the stored port. If it returns false,
  // both edits keep their content.
  DWORD address = Address();
  WORD port = storedPort;
  if (!search.SearchWithDialog(owner, address, port)) return;
  address_->SetAddress(address);
  port_->setText(QString::number(port));
}

}  // namespace rollout
