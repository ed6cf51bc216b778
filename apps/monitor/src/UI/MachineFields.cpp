/*
 * Builds the machine and user rows of a page and carries their values between controls, members
 * and a device record. CreateControls has to run first, because the exchange and the read-only
 * switch use the pointers and ids it stores. UpdateData copies between controls and members, Take
 * and Machine between members and a MonitoredEntry::MFP. Take and Clear change members alone, so
 * the page shows their result after an UpdateData with save false.
 */
#include "UI/MachineFields.h"

#include <QSignalBlocker>

#include "UI/Controls.h"
#include "UI/DDX_Text.h"
#include "UI/SpinButtonCtrl.h"

namespace Watchpost::UI {

void MachineFields::CreateControls(QWidget& page, const MachineControlIds& ids, int manualY, int fieldsY) {
  using namespace Controls;
  // Only the address is kept, so the ids must outlive this object.
  ids_ = &ids;
  manualBox = CheckBox(page, ids.manual, 7, manualY, 180, 10, 164);
  // Places the label and hands the value's id through, so each call below makes a whole row. With
  // fieldsY 40, row 2 has its label at 40 + 32 + 2 = 74 and its edit at 72; the 2 units centre a
  // label of height 8 beside an edit of height 12.
  const auto row = [&](const char* label, const char* value, int index, UINT textId) {
    Label(page, label, 7, fieldsY + 16 * index + 2, 105, 8, Text(textId));
    return value;
  };
  nameValue = Label(page, row(ids.nameLabel, ids.name, 0, 121), 115, fieldsY + 2, 168, 8, {});
  hostEdit = Make<QLineEdit>(page, row(ids.hostLabel, ids.host, 1, 130), 115, fieldsY + 16, 168, 12);
  httpEdit = Make<QLineEdit>(page, row(ids.httpLabel, ids.http, 2, 131), 115, fieldsY + 32, 50, 12);
  httpsEdit = Make<QLineEdit>(page, row(ids.httpsLabel, ids.https, 3, 132), 115, fieldsY + 48, 50, 12);
  sslBox = CheckBox(page, ids.ssl, 175, fieldsY + 49, 100, 10, 193);
  SetDigitsOnly(*httpEdit);
  SetDigitsOnly(*httpsEdit);
}

bool MachineFields::UpdateData(QWidget& page, bool save) {
  const QSignalBlocker blockers[] = {QSignalBlocker(hostEdit), QSignalBlocker(httpEdit), QSignalBlocker(httpsEdit)};
  return UI::UpdateData(page, save, [&](DataExchange& dx) {
    if (dx.SaveAndValidate()) {
      manual = manualBox->isChecked();
      host = hostEdit->text().toStdU16String();
      ssl = sslBox->isChecked();
    } else {
      manualBox->setChecked(manual);
      nameValue->setText(QString::fromStdU16String(name.value_or(u"")));
      hostEdit->setText(QString::fromStdU16String(host));
      sslBox->setChecked(ssl);
    }
    // The ports go through dx in both directions, so they stand outside the branch.
    DDX_Text(dx, ids_->http, portHTTP);
    DDX_Text(dx, ids_->https, portHTTPS);
  });
}

void MachineFields::UpdateReadOnly() {
  // This goes by the member, not the check box, so a click counts only after UpdateData has saved
  // it.
  for (QLineEdit* edit : {hostEdit, httpEdit, httpsEdit}) edit->setReadOnly(!manual);
}

void MachineFields::Take(const MonitoredEntry::MFP& device) {
  name = device.GetName();
  host = device.GetHost();
  portHTTP = device.GetHTTP();
  portHTTPS = device.GetHTTPS();
}

void MachineFields::Clear() {
  name.reset();
  host.clear();
  portHTTP.reset();
  portHTTPS.reset();
}

MonitoredEntry::MFP MachineFields::Machine(MonitoredEntry::MFP base) const {
  // `base` is the function's own copy; whatever the fields do not cover keeps its value from
  // there.
  base.SetName(name);
  base.SetHost(host);
  base.SetHTTP(portHTTP);
  base.SetHTTPS(portHTTPS);
  base.SetSSL(ssl);
  return base;
}

void UserFields::CreateControls(QWidget& page, const UserControlIds& ids, int y) {
  using namespace Controls;
  Label(page, ids.nameLabel, 7, y + 2, 105, 8, Text(122));
  nameValue = Label(page, ids.name, 115, y + 2, 168, 8, {});
  Label(page, ids.idLabel, 7, y + 18, 105, 8, Text(108));
  idValue = Label(page, ids.id, 115, y + 18, 168, 8, {});
  Label(page, ids.passwordLabel, 7, y + 34, 105, 8, Text(109));
  passwordEdit = Edit(page, ids.password, 115, y + 32, 168);
  passwordEdit->setEchoMode(QLineEdit::Password);
}

void UserFields::Show(const std::u16string& name, const std::u16string& id, const std::u16string& password) {
  nameValue->setText(QString::fromStdU16String(name));
  idValue->setText(QString::fromStdU16String(id));
  // setText would otherwise report the filled-in password as a change.
  const QSignalBlocker blocker(passwordEdit);
  passwordEdit->setText(QString::fromStdU16String(password));
}

}  // namespace Watchpost::UI
