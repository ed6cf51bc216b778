/*
 * Lets the user pick a scan box from a list or type its address, and accepts the choice only after
 * the box has answered. The dialog starts from the stored device record. Confirm fills a copy of
 * it from the widgets, tests the connection by listing the box's root, and only then stores the
 * copy. With automatic confirmation the same check runs before the window is shown, and the window
 * opens only if it fails. SelectDeviceAtStart wraps this and passes the stored result on to the
 * settings.
 */
#include "pagemill/select_mfp_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pagemill/dialog_rules.h"
#include "pagemill/file_dialogs.h"
#include "pagemill/libraries.h"
#include "pagemill/localisation.h"
#include "pagemill/message_boxes.h"
#include "pagemill/scan_box_client.h"
#include "platform/host_address.h"
#include "platform/text.h"
#include "widget_helpers.h"

namespace pagemill {
namespace {

constexpr int kMaxAddressChars = 255;
constexpr int kMaxPortChars = 5;

}  // namespace

CSelectMfpDlg::CSelectMfpDlg(bool autoConfirm, QWidget* startupWindow, QWidget* parent)
    : QDialog(parent), autoConfirm_(autoConfirm), startupWindow_(startupWindow), record_(GetMfpInfo()) {
  setObjectName("CSelectMfpDlg");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  list_ = Named(new QTreeWidget(this), 1201);
  list_->setRootIsDecorated(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({QText(12001), QText(12002)});
  list_->setColumnWidth(0, 175);
  list_->setColumnWidth(1, 150);
  typedCheck_ = Named(new QCheckBox(this), 3101);
  addressEdit_ = Named(new QLineEdit(this), 3001);
  addressEdit_->setMaxLength(kMaxAddressChars);
  httpPortEdit_ = Named(new QLineEdit(this), 3002);
  searchPortEdit_ = Named(new QLineEdit(this), 3003);
  for (QLineEdit* port : {httpPortEdit_, searchPortEdit_}) {
    // Five digits still allow 99999, so Search and Confirm also pass the text through PortOf and
    // handle an empty result.
    port->setMaxLength(kMaxPortChars);
    FilterDigitsOnEdit(port);
  }
  for (QLineEdit* edit : {addressEdit_, httpPortEdit_, searchPortEdit_})
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  skipCheck_ = Named(new QCheckBox(this), 3102);
  auto* search = Named(new QPushButton(this), 3201);
  auto* ok = Named(new QPushButton(this), 3202);
  auto* cancel = Named(new QPushButton(this), 3203);
  ok->setDefault(true);

  auto* ports = Named(new QGroupBox(this), 3304);
  auto* portGrid = new QGridLayout(ports);
  auto* httpLabel = Named(new QLabel(ports), 3305);
  auto* searchLabel = Named(new QLabel(ports), 3306);
  httpLabel->setBuddy(httpPortEdit_);
  searchLabel->setBuddy(searchPortEdit_);
  portGrid->addWidget(httpLabel, 0, 0);
  portGrid->addWidget(httpPortEdit_, 0, 1);
  portGrid->addWidget(Named(new QLabel(ports), 3307), 0, 2);
  portGrid->addWidget(searchLabel, 1, 0);
  portGrid->addWidget(searchPortEdit_, 1, 1);
  portGrid->addWidget(Named(new QLabel(ports), 3308), 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(search);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(typedCheck_);
  layout->addWidget(addressEdit_);
  layout->addWidget(ports);
  layout->addWidget(skipCheck_);
  layout->addLayout(buttons);
  ApplyDialogTexts(*this, kDeviceSelectionTexts);

  // The signals are connected further down, so setting the box here triggers nothing and the
  // enabled states have to be set by hand.
  typedCheck_->setChecked(record_.isSpecifiedIPAddress == 1);
  if (typedCheck_->isChecked()) {
    addressEdit_->setText(QString::fromStdU16String(record_.specifiedIPAddress));
    list_->setEnabled(false);
  } else {
    addressEdit_->setEnabled(false);
    if (!record_.machineName.empty()) {
      // Confirm looks up internal names by row number, so the single row shown at the start needs
      // its name at index 0.
      if (record_.isUSB != 0) internalNames_ = {record_.deviceInternalName};
      AddRow(record_.machineName, record_.isUSB != 0 ? u"" : record_.ipv4Address);
      // Confirm wants a selected row; without this an automatic confirmation of a stored device
      // would be refused.
      list_->setCurrentItem(list_->topLevelItem(0));
    }
  }
  skipCheck_->setChecked(record_.isNotShowDlg != 0);
  httpPortEdit_->setText(QString::number(record_.httpPortNumber));
  searchPortEdit_->setText(QString::number(record_.searchPortNumber));
  // Without this function in the search library a port cannot be passed on, so the field only
  // shows the stored value.
  if (Libraries().search.FHAGetDetectedMFPAddrSpecifyPortW == nullptr) searchPortEdit_->setReadOnly(true);

  connect(typedCheck_, &QCheckBox::toggled, this, [this](bool typed) {
    addressEdit_->setEnabled(typed);
    list_->setEnabled(!typed);
  });
  connect(search, &QPushButton::clicked, this, [this] { Search(); });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (Confirm()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty address marks a USB device and is shown as text 8003. Confirm recognises USB rows by
// comparing with that same text, so the two places must agree.
void CSelectMfpDlg::AddRow(const std::u16string& name, const std::u16string& address) {
  auto* item = new QTreeWidgetItem(list_);
  item->setText(0, QString::fromStdU16String(name));
  item->setText(1, address.empty() ? QText(8003) : QString::fromStdU16String(address));
}

int CSelectMfpDlg::Run() {
  if (autoConfirm_ && Confirm()) {
    // exec has not run in this case, so the result is set by hand to match the return value.
    setResult(QDialog::Accepted);
    return QDialog::Accepted;
  }
  ShowDialog();
  return exec();
}

// Only prepares for display: it hides the start-up window and ends automatic confirmation. The
// dialog itself appears through exec in Run.
void CSelectMfpDlg::ShowDialog() {
  if (startupWindow_ != nullptr) startupWindow_->hide();
  autoConfirm_ = false;
}

void CSelectMfpDlg::Refuse(unsigned text, unsigned caption) {
  ShowError(this, text, caption);
  ShowDialog();
}

void CSelectMfpDlg::Search() {
  list_->clear();
  std::vector<std::u16string> names, addresses;
  if (Libraries().stillImage.StiCreateInstanceW != nullptr) {
    std::vector<std::u16string> internalNames;
    // USB devices are searched first because their rows must lead the list: Confirm uses the row
    // number as the index into internalNames_.
    FindUsbScanner(Libraries().stillImage, names, addresses, internalNames);
    internalNames_ = internalNames;
  }
  const auto port = PortOf(searchPortEdit_->text().toStdU16String());
  // A bad port only skips the network search; USB devices already found are still listed below.
  if (!port) {
    ShowError(this, 21015, 20003);
  } else {
    record_.searchPortNumber = *port;
    SearchDevices(Libraries().search, names, addresses, static_cast<QWidget*>(this), *port);
    // One more try when nothing at all was found; a USB device counts as found and prevents it.
    if (names.empty()) SearchDevices(Libraries().search, names, addresses, static_cast<QWidget*>(this), *port);
  }
  for (std::size_t i = 0; i < names.size(); ++i) AddRow(names[i], i < addresses.size() ? addresses[i] : u"");
}

bool CSelectMfpDlg::Confirm() {
  // Stays true after every refusal and is cleared only at the end of a successful run.
  busy_ = true;
  // Working on a copy leaves record_ as it was if any check below refuses the input.
  MFPInfo record = record_;
  if (!typedCheck_->isChecked()) {
    QTreeWidgetItem* row = list_->currentItem();
    // A row can be current without being selected; that counts as no choice.
    if (row == nullptr || !row->isSelected()) {
      Refuse(21007, 20003);
      return false;
    }
    const int index = list_->indexOfTopLevelItem(row);
    record.machineName = row->text(0).toStdU16String();
    if (row->text(1) == QText(8003)) {
      record.isUSB = 1;
      // A row without a matching internal name gets an empty one, which the check for an empty
      // target further down refuses.
      record.deviceInternalName =
          index < static_cast<int>(internalNames_.size()) ? internalNames_[static_cast<std::size_t>(index)] : u"";
      record.ipv4Address.clear();
    } else {
      record.isUSB = 0;
      record.ipv4Address = row->text(1).toStdU16String();
      record.deviceInternalName.clear();
    }
  } else {
    const std::u16string typed = addressEdit_->text().toStdU16String();
    if (typed.empty()) {
      Refuse(21008, 20003);
      return false;
    }
    if (IsDottedIPv4(typed)) {
      record.ipv4Address = typed;
    } else {
      // A host name is resolved here, and only the resulting address goes into ipv4Address. The
      // typed text is kept in specifiedIPAddress, so a later start resolves the name afresh.
      const std::string address = platform::FirstIPv4Address(platform::WideToUtf8(typed));
      if (address.empty()) {
        Refuse(21009, 20003);
        return false;
      }
      record.ipv4Address = platform::Utf8ToWide(address);
    }
    record.machineName.clear();
    record.deviceInternalName.clear();
    record.isUSB = 0;
  }
  const auto httpPort = PortOf(httpPortEdit_->text().toStdU16String());
  const auto searchPort = PortOf(searchPortEdit_->text().toStdU16String());
  // Both ports must be valid even for a USB device, since they are stored with the record.
  if (!httpPort || !searchPort) {
    Refuse(21015, 20003);
    return false;
  }
  record.httpPortNumber = *httpPort;
  record.searchPortNumber = *searchPort;

  if ((record.isUSB != 0 ? record.deviceInternalName : record.ipv4Address).empty()) {
    Refuse(21007, 20003);
    return false;
  }
  boxNames_.clear();
  // The comparison is with 1 because ListRoot may also return the box's own CODE, which is a
  // refusal though not 0. The call also fills the shared folder tables and boxNames_.
  if (ScanBoxClient(record, Libraries().xml, Libraries().stillImage).ListRoot(boxNames_) != 1) {
    Refuse(21001, 20001);
    return false;
  }
  record.isNotShowDlg = skipCheck_->isChecked() ? 1 : 0;
  record.isSpecifiedIPAddress = typedCheck_->isChecked() ? 1 : 0;
  record.specifiedIPAddress = addressEdit_->text().toStdU16String();
  record_ = record;
  SetMfpInfo(record);
  busy_ = false;
  return true;
}

// Returns 1 when a device was accepted. A cancelled dialog gives 0, or -1 if it still reports
// itself busy.
int SelectDeviceAtStart(QWidget* startupWindow, bool autoConfirm, PagemillSettings& settings, QWidget* parent,
                        std::vector<std::u16string>* boxNames) {
  CSelectMfpDlg dialog(autoConfirm, startupWindow, parent);
  if (dialog.Run() != QDialog::Accepted) return dialog.Busy() ? -1 : 0;
  // Confirm has just stored the accepted record, so it is read back from there.
  settings.mfpInfo = GetMfpInfo();
  SettingInfo current = GetSettingInfo();
  // Confirm clears machineName for a typed address, so the typed text serves as the name instead.
  current.machineName =
      settings.mfpInfo.isSpecifiedIPAddress == 1 ? settings.mfpInfo.specifiedIPAddress : settings.mfpInfo.machineName;
  SetSettingInfo(current);
  if (boxNames != nullptr) *boxNames = dialog.BoxNames();
  return 1;
}

}  // namespace pagemill
