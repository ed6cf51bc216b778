/*
 * Builds the modal dialog in which the user edits the scanner's address and HTTP port, and writes
 * the two values back to the settings. AskScannerSettings runs the whole cycle: build with the
 * stored values, execute, store on acceptance. The builder and the storing function share no
 * pointers to the fields; they meet through the object names of the two edit fields. The optional
 * search button fills the same fields from a device picker, so a picked device is stored by the
 * same path as typed text.
 */
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "platform/gui_thread.h"
#include "tavfhawk/tavfhawk.h"
#include "twain_datasource/dialog_text.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/network_settings.h"
#include "twain_datasource/scanner_settings.h"

namespace tavds {
namespace {

constexpr DialogText kCaption{"", 20400, "Scanner Settings"};
constexpr DialogText kAddressLabel{"1085", 30001, "&IP address:"};
constexpr DialogText kSearch{"1039", 20401, "&Search ..."};
constexpr DialogText kPortLabel{"1086", 30002, "&HTTP Port No.:"};
constexpr DialogText kOk{"IDOK", 20403, "&OK"};
constexpr DialogText kCancel{"IDCANCEL", 20404, "&Cancel"};
constexpr int kAddressLimit = 260;
constexpr int kPortDigits = 5;

QLabel* Label(const DialogText& text, QWidget* buddy, QWidget* dialog) {
  auto* label = new QLabel(DialogTextOf(text), dialog);
  label->setObjectName(text.control);
  label->setBuddy(buddy);
  return label;
}

QPushButton* Button(QDialogButtonBox* box, const DialogText& text, QDialogButtonBox::ButtonRole role) {
  auto* button = box->addButton(DialogTextOf(text), role);
  button->setObjectName(text.control);
  return button;
}

void Search(QDialog* dialog, QLineEdit* address, QLineEdit* port) {
  tagFHAMFPADDRA device{};
  // A false result leaves both fields with the text they had.
  if (!FHAGetSelectedMFPAddrA(dialog, &device, 2, nullptr, nullptr)) return;
  // The conversion below reads up to a zero byte, so one is forced into the last place.
  device.IPv4[sizeof device.IPv4 - 1] = '\0';
  address->setText(QString::fromLocal8Bit(device.IPv4));
  port->setText(QString::number(device.HTTP));
}

}  // namespace

QWidget* CreateScannerSettingsDialog(QWidget* parent, bool searchButton) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName("CScannerSettingsDlg");
  dialog->setWindowTitle(DialogTextOf(kCaption));
  auto* address = new QLineEdit(QString::fromLocal8Bit(GetServerAddress().c_str()), dialog);
  // StoreScannerSettings finds the two fields by the names 1050 and 1087 and dereferences what it
  // finds, so a renaming must be made in both places.
  address->setObjectName("1050");
  address->setMaxLength(kAddressLimit);
  auto* port = new QLineEdit(QString::number(GetHttpPort()), dialog);
  port->setObjectName("1087");
  LimitToTypedDigits(port, kPortDigits);
  auto* search = new QPushButton(DialogTextOf(kSearch), dialog);
  search->setObjectName(kSearch.control);
  search->setEnabled(searchButton);
  search->setVisible(searchButton);
  // The lambda copies the three pointers; with the dialog as context the connection ends when the
  // dialog is destroyed.
  QObject::connect(search, &QPushButton::clicked, dialog, [=] { Search(dialog, address, port); });
  auto* buttons = new QDialogButtonBox(dialog);
  Button(buttons, kOk, QDialogButtonBox::AcceptRole)->setDefault(true);
  Button(buttons, kCancel, QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  auto* layout = new QGridLayout(dialog);
  layout->addWidget(Label(kAddressLabel, address, dialog), 0, 0);
  layout->addWidget(address, 0, 1);
  layout->addWidget(search, 0, 2);
  layout->addWidget(Label(kPortLabel, port, dialog), 1, 0);
  layout->addWidget(port, 1, 1);
  layout->addWidget(buttons, 2, 0, 1, 3);
  address->setMinimumWidth(address->fontMetrics().averageCharWidth() * 32);
  return dialog;
}

void StoreScannerSettings(QWidget& dialog) {
  // The whole field: a shortened host name would name another host.
  SetServerAddress(dialog.findChild<QLineEdit*>("1050")->text().toLocal8Bit().toStdString());
  SetHttpPort(dialog.findChild<QLineEdit*>("1087")->text().toULong());
}

bool AskScannerSettings(HWND owner) {
  // Widgets may be used on the GUI thread alone; elsewhere the answer is false, the same as for a
  // cancelled dialog.
  if (!platform::gui::HasGuiThread() || !platform::gui::OnGuiThread()) return false;
  const std::unique_ptr<QWidget> widget(
      CreateScannerSettingsDialog(LiveWidget(owner), ReadSettingInt("Search", 1) != 0));
  // The cast holds because CreateScannerSettingsDialog builds a QDialog. Cancelling returns before
  // anything is stored.
  if (static_cast<QDialog*>(widget.get())->exec() != QDialog::Accepted) return false;
  StoreScannerSettings(*widget);
  return true;
}

}  // namespace tavds
