/*
 * Asks for the address and port of the upload server and keeps them in the shared UploadServer()
 * state. The constructor builds the controls and connects them, then OnInitDialog fills them from
 * that state. Each change of a field runs Validate, which switches the OK button, and accept
 * validates once more before it writes the state back. OnSearch can fill both fields from a device
 * picked through an optional library.
 */
#include "leafwright/ip_address_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <cstring>

#include "leafwright/group_line.h"
#include "leafwright/localized_strings.h"
#include "leafwright/upload_settings.h"
#include "platform/module.h"
#include "platform/text.h"
#include "tavfhawk/tavfhawk.h"

namespace leafwright {

namespace {

QString Text(int id) { return QString::fromStdString(CLrcText().GetString(id)); }

// Sets the control number as object name and returns the widget, so creating and naming fit in one
// expression.
template <class Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

}  // namespace

CIpAddressDlg::CIpAddressDlg(QWidget* parent, std::string searchLibrary)
    : QDialog(parent), searchLibrary_(std::move(searchLibrary)) {
  setObjectName("178");
  address_ = Named(new QLineEdit(this), 1046);
  port_ = Named(new QLineEdit(this), 1064);
  // The pattern also matches an empty field; emptiness and range are left to Validate.
  port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port_));
  search_ = Named(new QPushButton(Text(62650), this), 1047);
  ok_ = new QPushButton(Text(62627), this);
  ok_->setObjectName("IDOK");
  auto* cancel = new QPushButton(Text(62628), this);
  cancel->setObjectName("IDCANCEL");
  ok_->setDefault(true);

  auto* addressHeading = Named(new CGroupLine(Text(62652), this), 1060);
  addressHeading->setBuddy(address_);
  auto* portHeading = Named(new CGroupLine(Text(62654), this), 1063);
  portHeading->setBuddy(port_);

  auto* grid = new QGridLayout(this);
  grid->addWidget(addressHeading, 0, 0, 1, 3);
  grid->addWidget(address_, 1, 0, 1, 2);
  grid->addWidget(search_, 1, 2);
  grid->addWidget(Named(new QLabel(Text(62653), this), 1061), 2, 0, 1, 3);
  grid->addWidget(portHeading, 3, 0, 1, 3);
  grid->addWidget(port_, 4, 0);
  grid->addWidget(Named(new QLabel(Text(62655), this), 1065), 4, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 5, 0, 1, 3);

  connect(address_, &QLineEdit::textChanged, this, [this] { Validate(); });
  connect(port_, &QLineEdit::textChanged, this, [this] { Validate(); });
  connect(search_, &QPushButton::clicked, this, [this] { OnSearch(); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Runs last: filling the fields fires textChanged, and Validate then needs both fields and ok_.
  OnInitDialog();
}

void CIpAddressDlg::OnInitDialog() {
  setWindowTitle(Text(62649));
  // Loaded here just to learn whether it can be; without the library the button stays hidden.
  search_->setVisible(static_cast<bool>(platform::Library::Load(searchLibrary_)));
  // Comes before the shared state is read, while accept calls it with true after writing the
  // state; keep both orders.
  ServerSettings(false);
  address_->setMaxLength(16);
  port_->setMaxLength(6);
  const UploadServerState& server = UploadServer();
  address_->setText(QString::fromStdU16String(server.address));
  port_->setText(QString::number(server.port));
  Validate();
}

// Accepts any non-empty address and a port from 1 to 65535: "65535" passes, while "0", "65536" and
// an empty port fail. The outputs are written only when both fields are good, and either pointer
// may be null.
bool CIpAddressDlg::Validate(std::u16string* address, std::uint16_t* port) {
  const QString addressText = address_->text();
  bool whole = false;
  const uint value = port_->text().toUInt(&whole, 10);
  const bool valid = !addressText.isEmpty() && whole && value >= 1 && value <= 65535;
  if (valid) {
    if (address) *address = addressText.toStdU16String();
    if (port) *port = static_cast<std::uint16_t>(value);
  }
  ok_->setEnabled(valid);
  return valid;
}

void CIpAddressDlg::accept() {
  std::u16string address;
  std::uint16_t port = 0;
  // Bad input leaves the dialog open and the shared state untouched.
  if (!Validate(&address, &port)) return;
  UploadServerState& server = UploadServer();
  server.port = port;
  server.address = std::move(address);
  ServerSettings(true);
  QDialog::accept();
}

void CIpAddressDlg::OnSearch() {
  const platform::Library library = platform::Library::Load(searchLibrary_);
  if (!library) return;
  const auto select = library.Bind<PFN_FHAGetSelectedMFPAddrA>("FHAGetSelectedMFPAddrA");
  if (!select) return;
  tagFHAMFPADDRA device{};
  const std::string initial = platform::WideToAnsi(address_->text().toStdU16String());
  // A zero result leaves both fields as they were.
  if (!select(static_cast<HWND>(this), &device, FHA_SELECT_ADDRESS_READONLY, initial.c_str(), nullptr)) return;
  // The length is capped at the array's size, so an address that fills it without a terminating
  // zero is not read past the end.
  address_->setText(QString::fromLocal8Bit(device.IPv4, qsizetype(::strnlen(device.IPv4, sizeof device.IPv4))));
  port_->setText(QString::number(device.HTTP));
  // The new texts have already run Validate through textChanged, so the button's state is current
  // when it gets the focus.
  ok_->setFocus();
}

}  // namespace leafwright
