#pragma once

// The fields that the settings sheet's pages and the wizard's pages share. Machine: "Enter machine
// manually", the machine name shown, host, HTTP and HTTPS ports (digits only, empty for not set)
// and "Use SSL", with their controls and their exchange. User: the name and account ID shown and
// the masked password.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "MonitoredEntry/Entry.h"

namespace Watchpost::UI {

struct MachineFields {
  bool manual = false;
  MonitoredEntry::OptionalText name;
  std::u16string host;
  MonitoredEntry::OptionalInt portHTTP;
  MonitoredEntry::OptionalInt portHTTPS;
  bool ssl = false;

  QCheckBox* manualBox = nullptr;
  QLabel* nameValue = nullptr;
  QLineEdit* hostEdit = nullptr;
  QLineEdit* httpEdit = nullptr;
  QLineEdit* httpsEdit = nullptr;
  QCheckBox* sslBox = nullptr;

  // Makes the controls on `page`: the check box at `manualY`, the fields in rows from `fieldsY`.
  void CreateControls(QWidget& page, int manualY, int fieldsY);
  // Controls to fields (true) or back; false when a port is not a number. The edits' change
  // signals are held meanwhile.
  bool UpdateData(QWidget& page, bool save);
  // The edits are read-only unless the machine is entered manually.
  void UpdateReadOnly();

  // Name, host and ports from a device (SSL and manual stay).
  void Take(const MonitoredEntry::MFP& device);
  void Clear();
  // `base` with the fields' name, host, ports and SSL.
  MonitoredEntry::MFP Machine(MonitoredEntry::MFP base = {}) const;
};

struct UserFields {
  QLabel* nameValue = nullptr;
  QLabel* idValue = nullptr;
  QLineEdit* passwordEdit = nullptr;

  // Makes the three rows on `page` from `y`.
  void CreateControls(QWidget& page, int y);
  // Shows the values; the password edit's change signal is held meanwhile.
  void Show(const std::u16string& name, const std::u16string& id, const std::u16string& password);
};

}  // namespace Watchpost::UI
