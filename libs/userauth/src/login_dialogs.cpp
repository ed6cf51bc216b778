#include "login_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ugate_strings.h"
#include "user_fields.h"

using namespace ugate::resources;

namespace {

QString T(UINT id) { return QString::fromStdU16String(ugate::Text(id)); }

QLabel* MakeLabel(QWidget* parent, const char* name, UINT textId) {
  auto* label = new QLabel(T(textId), parent);
  label->setObjectName(name);
  return label;
}

QLineEdit* MakePortEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAlignment(Qt::AlignRight);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  return edit;
}

QLineEdit* MakePasswordEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName("IDC_PASSWORD");  // 2112
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(kMaxPasswordChars);
  return edit;
}

// OK (default) and Cancel with the library's texts.
QDialogButtonBox* MakeButtons(QDialog* dialog, QPushButton*& ok) {
  auto* buttons = new QDialogButtonBox(dialog);
  ok = buttons->addButton(T(IDS_OK), QDialogButtonBox::AcceptRole);
  ok->setObjectName("IDOK");
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(T(IDS_CANCEL), QDialogButtonBox::RejectRole);
  cancel->setObjectName("IDCANCEL");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// A decimal port text; values beyond 65535 are answered as 65536 so callers can tell them.
ulong PortValue(const QString& text) {
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok);
  if (!ok) return text.isEmpty() ? 0 : 65536;
  return value > 65535 ? 65536 : static_cast<ulong>(value);
}

}  // namespace

bool IsValidPortText(const QString& text) {
  const ulong value = PortValue(text);
  return !text.isEmpty() && value >= 1 && value <= 65535;
}

CUserAuthenCommDlg::CUserAuthenCommDlg(QWidget* parent, const AuthenticationPrinterExW* printerEx)
    : QDialog(parent), m_pPrinterEx(printerEx) {
  setObjectName("CUserAuthenCommDlg");
  setWindowTitle(T(IDS_COMM_TITLE));
  m_pHttpLabel = MakeLabel(this, "IDC_HTTP_LABEL", IDS_HTTP_PORT);
  m_pHttpPort = MakePortEdit(this, "IDC_HTTP_PORT");
  m_pHttpRange = MakeLabel(this, "IDC_HTTP_RANGE", IDS_HTTP_RANGE);
  m_pHttpsLabel = MakeLabel(this, "IDC_HTTPS_LABEL", IDS_HTTPS_PORT);
  m_pHttpsPort = MakePortEdit(this, "IDC_HTTPS_PORT");
  m_pHttpsRange = MakeLabel(this, "IDC_HTTPS_RANGE", IDS_HTTPS_RANGE);
  m_pSecure = new QCheckBox(T(IDS_SECURE), this);
  m_pSecure->setObjectName("IDC_SECURE");
  auto* grid = new QGridLayout;
  grid->addWidget(m_pHttpLabel, 0, 0);
  grid->addWidget(m_pHttpPort, 0, 1);
  grid->addWidget(m_pHttpRange, 0, 2);
  grid->addWidget(m_pSecure, 1, 0, 1, 3);
  grid->addWidget(m_pHttpsLabel, 2, 0);
  grid->addWidget(m_pHttpsPort, 2, 1);
  grid->addWidget(m_pHttpsRange, 2, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(MakeButtons(this, m_pOk));
  m_pCancel = findChild<QPushButton*>("IDCANCEL");
  connect(m_pSecure, &QCheckBox::clicked, this, [this] { OnSecureClicked(); });
  connect(m_pHttpPort, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  connect(m_pHttpsPort, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
}

QLineEdit* CUserAuthenCommDlg::ActiveEdit() const { return m_pSecure->isChecked() ? m_pHttpsPort : m_pHttpPort; }

int CUserAuthenCommDlg::exec() {
  m_pSecure->setChecked(m_bSecure);
  m_pHttpPort->setText(QString::number(m_nHttpPort));
  m_pHttpsPort->setText(QString::number(m_nHttpsPort));
  if (m_pPrinterEx && (m_pPrinterEx->Flags & AUTHEX_SECURE_OFF) && m_pPrinterEx->SecureOff != 0) {
    m_pSecure->setChecked(false);
    m_pSecure->setEnabled(false);
  }
  EnablePortFields();
  return QDialog::exec();
}

void CUserAuthenCommDlg::OnSecureClicked() {
  const bool secure = m_pSecure->isChecked();
  if (secure && m_pHttpPort->text().isEmpty()) m_pHttpPort->setText("80");
  if (!secure && m_pHttpsPort->text().isEmpty()) m_pHttpsPort->setText("443");
  EnablePortFields();
}

// Only the port of the chosen protocol can be edited.
void CUserAuthenCommDlg::EnablePortFields() {
  const bool secure = m_pSecure->isChecked();
  for (QWidget* widget :
       {static_cast<QWidget*>(m_pHttpLabel), static_cast<QWidget*>(m_pHttpPort), static_cast<QWidget*>(m_pHttpRange)})
    widget->setEnabled(!secure);
  for (QWidget* widget : {static_cast<QWidget*>(m_pHttpsLabel), static_cast<QWidget*>(m_pHttpsPort),
                          static_cast<QWidget*>(m_pHttpsRange)})
    widget->setEnabled(secure);
  UpdateOk();
}

void CUserAuthenCommDlg::UpdateOk() { m_pOk->setEnabled(IsValidPortText(ActiveEdit()->text())); }

void CUserAuthenCommDlg::accept() {
  QLineEdit* active = ActiveEdit();
  const ulong value = PortValue(active->text());
  if (value == 0) active->setText("1");
  if (value > 65535) active->setText("65535");
  m_bSecure = m_pSecure->isChecked();
  m_nHttpPort = static_cast<UINT>(std::min<ulong>(PortValue(m_pHttpPort->text()), 65535));
  m_nHttpsPort = static_cast<UINT>(std::min<ulong>(PortValue(m_pHttpsPort->text()), 65535));
  QDialog::accept();
}

CUserAuthenEditModeDlg::CUserAuthenEditModeDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CUserAuthenEditModeDlg");
  setWindowTitle(T(IDS_EDIT_MODE_TITLE));
  m_pUserId = new QLineEdit(this);
  m_pUserId->setObjectName("IDC_USER_ID");  // 2104
  m_pUserId->setMaxLength(kMaxUserIdChars);
  m_pPassword = MakePasswordEdit(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeLabel(this, "IDC_USER_ID_LABEL", IDS_USER_ID));
  layout->addWidget(m_pUserId);
  layout->addWidget(MakeLabel(this, "IDC_PASSWORD_LABEL", IDS_PASSWORD));
  layout->addWidget(m_pPassword);
  layout->addWidget(MakeButtons(this, m_pOk));
  m_pOk->setEnabled(false);
  connect(m_pUserId, &QLineEdit::textChanged, this, [this] { m_pOk->setEnabled(!m_pUserId->text().isEmpty()); });
}

void CUserAuthenEditModeDlg::accept() {
  if (m_pUserId->text().isEmpty()) return;
  m_strUserId = m_pUserId->text().left(kMaxUserIdChars);
  m_strPassword = m_pPassword->text().left(kMaxPasswordChars);
  QDialog::accept();
}

CUserAuthenUserModeDlg::CUserAuthenUserModeDlg(QWidget* parent, const AuthenticationUserInfoW* list, int count)
    : QDialog(parent) {
  setObjectName("CUserAuthenUserModeDlg");
  setWindowTitle(T(IDS_USER_MODE_TITLE));
  m_pList = new QListWidget(this);
  m_pList->setObjectName("IDC_USER_LIST");  // 2103
  m_pList->setSortingEnabled(false);
  m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_pPassword = MakePasswordEdit(this);
  QPushButton* ok = nullptr;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeLabel(this, "IDC_USER_NAME_LABEL", IDS_USER_NAME));
  layout->addWidget(m_pList);
  layout->addWidget(MakeLabel(this, "IDC_PASSWORD_LABEL", IDS_PASSWORD));
  layout->addWidget(m_pPassword);
  layout->addWidget(MakeButtons(this, ok));

  QString longest;
  for (int i = 0; i < count; ++i) {
    const std::u16string_view display = ugate::FieldText(list[i].DisplayName);
    const QString text =
        QString::fromStdU16String(std::u16string(display.empty() ? ugate::FieldText(list[i].UserName) : display));
    m_pList->addItem(text);
    if (text.size() > longest.size()) longest = text;
  }
  m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_pList->setMinimumWidth(QFontMetrics(m_pList->font()).horizontalAdvance(longest) + 10);
  if (count > 0 && m_pList->currentRow() < 0) m_pList->setCurrentRow(0);
  m_pPassword->clear();
}

void CUserAuthenUserModeDlg::accept() {
  if (m_pList->currentRow() < 0 || m_pList->selectedItems().isEmpty()) return;  // stays open
  m_nSelected = m_pList->currentRow();
  m_strPassword = m_pPassword->text().left(kMaxPasswordChars);
  QDialog::accept();
}
