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

// The ids of the machine fields' controls, which differ between the templates that hold them.
struct MachineControlIds {
  const char* manual;
  const char* nameLabel;
  const char* name;
  const char* hostLabel;
  const char* host;
  const char* httpLabel;
  const char* http;
  const char* httpsLabel;
  const char* https;
  const char* ssl;
};
inline constexpr MachineControlIds kSheetMachineIds{"1056", "1086", "1087", "1088", "1060",
                                                    "1089", "1061", "1090", "1062", "1057"};
inline constexpr MachineControlIds kWizardMachineIds{"1024", "1033", "1034", "1035", "1014",
                                                     "1036", "1015", "1037", "1016", "1046"};

// The same for the user fields.
struct UserControlIds {
  const char* nameLabel;
  const char* name;
  const char* idLabel;
  const char* id;
  const char* passwordLabel;
  const char* password;
};
inline constexpr UserControlIds kSheetUserIds{"1091", "1092", "1093", "1094", "1095", "1063"};
inline constexpr UserControlIds kWizardUserIds{"1029", "1030", "1044", "1031", "1045", "1026"};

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

  // Makes the controls on `page`, named by `ids`: the check box at `manualY`, the fields in rows
  // from `fieldsY`.
  void CreateControls(QWidget& page, const MachineControlIds& ids, int manualY, int fieldsY);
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

 private:
  const MachineControlIds* ids_ = nullptr;
};

struct UserFields {
  QLabel* nameValue = nullptr;
  QLabel* idValue = nullptr;
  QLineEdit* passwordEdit = nullptr;

  // Makes the three rows on `page` from `y`, named by `ids`.
  void CreateControls(QWidget& page, const UserControlIds& ids, int y);
  // Shows the values; the password edit's change signal is held meanwhile.
  void Show(const std::u16string& name, const std::u16string& id, const std::u16string& password);
};

}  // namespace Watchpost::UI
