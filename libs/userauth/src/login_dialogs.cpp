/*
 * Builds the three Qt dialogs of the login and turns what the user enters into plain members. A
 * caller constructs a dialog, runs exec() and, when it was accepted, reads the public members.
 * Results are copied out of the controls in the accept() overrides, so a cancelled dialog leaves
 * them as they were. The port dialog also works in the other direction: its exec() loads the
 * members into the controls first. Small helpers at the top make the labels, edits and buttons
 * that the dialogs share.
 */
#include "login_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/dialog_units.h"
#include "ugate_strings.h"
#include "user_fields.h"

using namespace ugate::resources;

namespace {

QString T(UINT id) { return QString::fromStdU16String(ugate::Text(id)); }

// A label whose mnemonic, when its text has one, moves to `buddy`.
QLabel* MakeLabel(QWidget* parent, const char* name, UINT textId, QWidget* buddy) {
  // Labels are made after the widget they belong to, since setBuddy needs it to exist.
  auto* label = new QLabel(T(textId), parent);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

// The template fixes only the dialog's size: never smaller than it, the layouts place the controls.
void SizeFromTemplate(QDialog& dialog, int widthUnits, int heightUnits) {
  const QSize size = platform::gui::DialogUnitRect(dialog, 0, 0, widthUnits, heightUnits).size();
  dialog.setMinimumSize(size);
  dialog.resize(size);
}

QLineEdit* MakePortEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAlignment(Qt::AlignRight);
  // The pattern keeps out everything but digits, yet allows an empty text and any length, so 99999
  // can be typed. The range is checked by IsValidPortText and limited once more in accept().
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  return edit;
}

QLineEdit* MakePasswordEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName("2112");
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(kMaxPasswordChars);
  return edit;
}

// OK (default) and Cancel with the library's texts.
QDialogButtonBox* MakeButtons(QDialog* dialog, QPushButton*& ok) {
  // `ok` is set before the function returns, so callers can switch the button on and off from then
  // on. The object names are how the buttons are found later.
  auto* buttons = new QDialogButtonBox(dialog);
  ok = buttons->addButton(T(IDS_OK), QDialogButtonBox::AcceptRole);
  ok->setObjectName("IDOK");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(T(IDS_CANCEL), QDialogButtonBox::RejectRole);
  cancel->setObjectName("IDCANCEL");
  // QDialog::accept is virtual, so connecting the base method still runs the accept() override of
  // the actual dialog.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// A decimal port text; values beyond 65535 are answered as 65536 so callers can tell them.
ulong PortValue(const QString& text) {
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok);
  // Conversion fails for an empty text, which counts as 0, and for digits too large for 64 bits,
  // which count as too high. So "" gives 0, "443" gives 443, and both "70000" and a run of thirty
  // nines give 65536.
  if (!ok) return text.isEmpty() ? 0 : 65536;
  return value > 65535 ? 65536 : static_cast<ulong>(value);
}

}  // namespace

bool IsValidPortText(const QString& text) {
  const ulong value = PortValue(text);
  return !text.isEmpty() && value >= 1 && value <= 65535;
}

CUserAuthenCommDlg::CUserAuthenCommDlg(QWidget* parent, const AuthenticationPrinterExW* printerEx)
    : QDialog(parent), printerEx_(printerEx) {
  setObjectName("CUserAuthenCommDlg");
  setWindowTitle(T(IDS_COMM_TITLE));
  httpPortEdit_ = MakePortEdit(this, "2100");
  httpLabel_ = MakeLabel(this, "2105", IDS_HTTP_PORT, httpPortEdit_);
  httpRangeLabel_ = MakeLabel(this, "2106", IDS_HTTP_RANGE, httpPortEdit_);
  httpsPortEdit_ = MakePortEdit(this, "2108");
  httpsLabel_ = MakeLabel(this, "2107", IDS_HTTPS_PORT, httpsPortEdit_);
  httpsRangeLabel_ = MakeLabel(this, "2109", IDS_HTTPS_RANGE, httpsPortEdit_);
  secureCheck_ = new QCheckBox(T(IDS_SECURE), this);
  secureCheck_->setObjectName("2102");
  auto* grid = new QGridLayout;
  grid->addWidget(httpLabel_, 0, 0);
  grid->addWidget(httpPortEdit_, 0, 1);
  grid->addWidget(httpRangeLabel_, 0, 2);
  grid->addWidget(secureCheck_, 1, 0, 1, 3);
  grid->addWidget(httpsLabel_, 2, 0);
  grid->addWidget(httpsPortEdit_, 2, 1);
  grid->addWidget(httpsRangeLabel_, 2, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(MakeButtons(this, okButton_));
  // MakeButtons hands back only OK, so Cancel is looked up by its object name. This has to come
  // after the buttons were added.
  cancelButton_ = findChild<QPushButton*>("IDCANCEL");
  SizeFromTemplate(*this, 178, 111);
  // `clicked` fires for the user's clicks and not for setChecked(), so the setup in exec() does
  // not run OnSecureClicked. The text signals do fire for setText(); they are connected last, when
  // okButton_ already exists.
  connect(secureCheck_, &QCheckBox::clicked, this, [this] { OnSecureClicked(); });
  connect(httpPortEdit_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  connect(httpsPortEdit_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
}

QLineEdit* CUserAuthenCommDlg::ActiveEdit() const { return secureCheck_->isChecked() ? httpsPortEdit_ : httpPortEdit_; }

int CUserAuthenCommDlg::exec() {
  // The members are loaded on each run, so values the caller sets between construction and exec()
  // are what the user sees.
  secureCheck_->setChecked(secure_);
  httpPortEdit_->setText(QString::number(httpPort_));
  httpsPortEdit_->setText(QString::number(httpsPort_));
  // Secure communications are locked off only when the flag announces the SecureOff member and
  // that member is not 0. The box is unchecked as well as disabled, so accept() then stores
  // secure_ as false.
  if (printerEx_ && (printerEx_->Flags & AUTHEX_SECURE_OFF) && printerEx_->SecureOff != 0) {
    secureCheck_->setChecked(false);
    secureCheck_->setEnabled(false);
  }
  // Called outright, because setChecked() does not reach OnSecureClicked; without it both port
  // fields would start out enabled.
  EnablePortFields();
  return QDialog::exec();
}

void CUserAuthenCommDlg::OnSecureClicked() {
  const bool secure = secureCheck_->isChecked();
  // The field being left is about to be disabled. If it was cleared it gets its default port back,
  // as the user could no longer fill it and accept() would store 0 for it.
  if (secure && httpPortEdit_->text().isEmpty()) httpPortEdit_->setText("80");
  if (!secure && httpsPortEdit_->text().isEmpty()) httpsPortEdit_->setText("443");
  EnablePortFields();
}

// Only the port of the chosen protocol can be edited.
void CUserAuthenCommDlg::EnablePortFields() {
  const bool secure = secureCheck_->isChecked();
  for (QWidget* widget : {static_cast<QWidget*>(httpLabel_), static_cast<QWidget*>(httpPortEdit_),
                          static_cast<QWidget*>(httpRangeLabel_)})
    widget->setEnabled(!secure);
  for (QWidget* widget : {static_cast<QWidget*>(httpsLabel_), static_cast<QWidget*>(httpsPortEdit_),
                          static_cast<QWidget*>(httpsRangeLabel_)})
    widget->setEnabled(secure);
  UpdateOk();
}

// Only the port of the chosen protocol decides; the text in the disabled field cannot block OK.
void CUserAuthenCommDlg::UpdateOk() { okButton_->setEnabled(IsValidPortText(ActiveEdit()->text())); }

void CUserAuthenCommDlg::accept() {
  QLineEdit* active = ActiveEdit();
  const ulong value = PortValue(active->text());
  // The corrections go into the edit first, and the members below are read from the edits
  // afterwards: 0 is stored as 1, and 70000 as 65535.
  if (value == 0) active->setText("1");
  if (value > 65535) active->setText("65535");
  secure_ = secureCheck_->isChecked();
  httpPort_ = static_cast<UINT>(std::min<ulong>(PortValue(httpPortEdit_->text()), 65535));
  httpsPort_ = static_cast<UINT>(std::min<ulong>(PortValue(httpsPortEdit_->text()), 65535));
  QDialog::accept();
}

CUserAuthenEditModeDlg::CUserAuthenEditModeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CUserAuthenEditModeDlg");
  setWindowTitle(T(IDS_EDIT_MODE_TITLE));
  userIdEdit_ = new QLineEdit(this);
  userIdEdit_->setObjectName("2104");
  userIdEdit_->setMaxLength(kMaxUserIdChars);
  passwordEdit_ = MakePasswordEdit(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeLabel(this, "2113", IDS_USER_ID, userIdEdit_));
  layout->addWidget(userIdEdit_);
  layout->addWidget(MakeLabel(this, "2111", IDS_PASSWORD, passwordEdit_));
  layout->addWidget(passwordEdit_);
  layout->addWidget(MakeButtons(this, okButton_));
  SizeFromTemplate(*this, 178, 100);
  // The field starts empty and no textChanged has fired yet, so OK is switched off by hand. An
  // empty password does not hold it back.
  okButton_->setEnabled(false);
  connect(userIdEdit_, &QLineEdit::textChanged, this,
          [this] { okButton_->setEnabled(!userIdEdit_->text().isEmpty()); });
}

void CUserAuthenEditModeDlg::accept() {
  // Returning without calling the base keeps the dialog open and leaves both results untouched.
  if (userIdEdit_->text().isEmpty()) return;
  userId_ = userIdEdit_->text().left(kMaxUserIdChars);
  password_ = passwordEdit_->text().left(kMaxPasswordChars);
  QDialog::accept();
}

CUserAuthenUserModeDlg::CUserAuthenUserModeDlg(QWidget* parent, const AuthenticationUserInfoW* list, int count)
    : QDialog(parent) {
  setObjectName("CUserAuthenUserModeDlg");
  setWindowTitle(T(IDS_USER_MODE_TITLE));
  list_ = new QListWidget(this);
  list_->setObjectName("2103");
  // The rows must keep the order of the array, because accept() reports the row number and the
  // caller uses it as an index into that same array.
  list_->setSortingEnabled(false);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  passwordEdit_ = MakePasswordEdit(this);
  QPushButton* ok = nullptr;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeLabel(this, "2110", IDS_USER_NAME, list_));
  layout->addWidget(list_);
  layout->addWidget(MakeLabel(this, "2111", IDS_PASSWORD, passwordEdit_));
  layout->addWidget(passwordEdit_);
  layout->addWidget(MakeButtons(this, ok));
  SizeFromTemplate(*this, 178, 142);

  // A long name scrolls the list sideways; the dialog keeps its width.
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (int i = 0; i < count; ++i) {
    const std::u16string_view display = ugate::FieldText(list[i].DisplayName);
    const QString text =
        QString::fromStdU16String(std::u16string(display.empty() ? ugate::FieldText(list[i].UserName) : display));
    list_->addItem(text);
  }
  if (count > 0 && list_->currentRow() < 0) list_->setCurrentRow(0);
  passwordEdit_->clear();
}

void CUserAuthenUserModeDlg::accept() {
  // A row can be current without being selected, so both are checked. selected_ stays at -1 until
  // a row has been accepted.
  if (list_->currentRow() < 0 || list_->selectedItems().isEmpty()) return;  // stays open
  selected_ = list_->currentRow();
  password_ = passwordEdit_->text().left(kMaxPasswordChars);
  QDialog::accept();
}
