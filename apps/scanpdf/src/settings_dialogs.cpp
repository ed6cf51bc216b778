/*
 * Builds the basic settings, box password and about dialogs in code and runs the first two
 * modally. Each constructor creates the controls, gives them object names, lays them out, applies
 * the texts and connects the buttons last. The two settings dialogs exchange data with the rest of
 * the program through the process-wide records: OK stores a record with SetSettingInfo or
 * SetPasswordInfo, Cancel stores nothing. Writing the settings file is not done here.
 */
#include "pagemill/settings_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "pagemill/file_dialogs.h"
#include "pagemill/localisation.h"
#include "pagemill/message_boxes.h"
#include "pagemill/version_information.h"
#include "widget_helpers.h"

namespace pagemill {
namespace {

QLabel* Label(QWidget* parent, int number, QWidget* buddy = nullptr) {
  auto* label = Named(new QLabel(parent), number);
  if (buddy != nullptr) label->setBuddy(buddy);
  return label;
}

// Two radios of one choice, their ids the values 0 and 1.
QButtonGroup* Choice(QWidget* parent, QBoxLayout* layout, int first, int second, int value) {
  // Both format choices sit in the same group box, where Qt would treat all four radios as one
  // exclusive set; a separate QButtonGroup for each choice keeps them independent.
  auto* group = new QButtonGroup(parent);
  for (const int number : {first, second}) {
    auto* radio = Named(new QRadioButton(parent), number);
    group->addButton(radio, number == first ? 0 : 1);
    layout->addWidget(radio);
  }
  // Any value but 1 selects the first radio, so an odd number from the file still leaves one
  // checked, and checkedId() returns 0 or 1.
  group->button(value == 1 ? 1 : 0)->setChecked(true);
  return group;
}

QPushButton* Button(QWidget* parent, int number) { return Named(new QPushButton(parent), number); }

}  // namespace

CBasicSettingDlg::CBasicSettingDlg(std::vector<std::u16string> boxNames, QWidget* parent)
    : QDialog(parent), settings_(GetSettingInfo()) {
  setObjectName("CBasicSettingDlg");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* deviceName = Named(new QLabel(QString::fromStdU16String(settings_.machineName), this), 4001);
  boxList_ = Named(new QComboBox(this), 4201);
  for (const std::u16string& name : boxNames) boxList_->addItem(QString::fromStdU16String(name));
  // boxIndex counts from 1 and rows from 0: a stored 3 selects row 2. A stored 0 also selects the
  // first row, where plain subtraction would give -1 and select none.
  boxList_->setCurrentIndex(settings_.boxIndex == 0 ? 0 : settings_.boxIndex - 1);
  folderEdit_ = Named(new QLineEdit(QString::fromStdU16String(settings_.folderPath), this), 4101);
  folderEdit_->setMaxLength(kMaxDestinationChars);
  auto* browse = Button(this, 4501);

  auto* top = new QGridLayout;
  top->addWidget(Label(this, 4601), 0, 0);
  top->addWidget(deviceName, 0, 1, 1, 2);
  top->addWidget(Label(this, 4602, boxList_), 1, 0);
  top->addWidget(boxList_, 1, 1, 1, 2);
  top->addWidget(Label(this, 4603, folderEdit_), 2, 0);
  top->addWidget(folderEdit_, 2, 1);
  top->addWidget(browse, 2, 2);

  auto* formats = Named(new QGroupBox(this), 4604);
  auto* formatLayout = new QGridLayout(formats);
  auto* colourRow = new QHBoxLayout;
  auto* monoRow = new QHBoxLayout;
  colourGroup_ = Choice(formats, colourRow, 4401, 4402, settings_.colorFormat);
  monoGroup_ = Choice(formats, monoRow, 4403, 4404, settings_.monoFormat);
  formatLayout->addWidget(Label(formats, 4605), 0, 0);
  formatLayout->addLayout(colourRow, 0, 1);
  formatLayout->addWidget(Label(formats, 4606), 1, 0);
  formatLayout->addLayout(monoRow, 1, 1);

  auto* erase = Named(new QGroupBox(this), 4607);
  auto* eraseLayout = new QVBoxLayout(erase);
  deleteCheck_ = Named(new QCheckBox(erase), 4301);
  deleteCheck_->setChecked(settings_.deleteFile != 0);
  eraseLayout->addWidget(deleteCheck_);

  auto* mode = Named(new QGroupBox(this), 4608);
  auto* modeLayout = new QHBoxLayout(mode);
  modeGroup_ = Choice(mode, modeLayout, 4405, 4406, settings_.simpleMode);

  auto* ok = Button(this, 4502);
  auto* cancel = Button(this, 4503);
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(formats);
  layout->addWidget(erase);
  layout->addWidget(mode);
  layout->addLayout(buttons);

  // Must follow the creation of the controls: it is handed only the dialog, so a control made
  // later would get no text from it.
  ApplyDialogTexts(*this, kBasicSettingsTexts);
  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
  // A refused Confirm has already shown its message, and the dialog stays open with the entries
  // intact.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (Confirm()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CBasicSettingDlg::Browse() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::kFolder;
  request.owner = this;
  request.initialFolder = folderEdit_->text().toStdU16String();
  const auto answer = RunFileDialog(request);
  // Only the field changes here; Confirm stores the record. No answer or an empty path leaves the
  // typed text alone.
  if (answer && !answer->path.empty()) folderEdit_->setText(QString::fromStdU16String(answer->path));
}

bool CBasicSettingDlg::Confirm() {
  const QString folder = folderEdit_->text();
  if (folder.size() > kMaxDestinationChars) {
    ShowError(this, 21013, 20004);
    return false;
  }
  // An empty field, a file or a missing path is refused here, before any field of settings_ is
  // touched.
  if (!QFileInfo(folder).isDir()) {
    ShowError(this, 21016, 20004);
    return false;
  }
  // Back to counting from 1: row 2 is stored as 3. An empty list has the current index -1 and
  // stores 1.
  settings_.boxIndex = static_cast<std::uint16_t>(boxList_->currentIndex() < 0 ? 1 : boxList_->currentIndex() + 1);
  settings_.folderPath = folder.toStdU16String();
  settings_.colorFormat = colourGroup_->checkedId();
  settings_.monoFormat = monoGroup_->checkedId();
  settings_.deleteFile = deleteCheck_->isChecked() ? 1 : 0;
  settings_.simpleMode = modeGroup_->checkedId();
  // Publishes the copy taken at construction with the edited fields on top; machineName goes back
  // unchanged.
  SetSettingInfo(settings_);
  return true;
}

CPasswordDlg::CPasswordDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CPasswordDlg");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  passwordEdit_ = Named(new QLineEdit(this), 6001);
  passwordEdit_->setEchoMode(QLineEdit::Password);
  passwordEdit_->setMaxLength(4);
  // Together with the limit of four characters this allows up to four digits, and the empty text
  // passes too. The password remains text, so leading zeros survive: 0042 is stored as 0042.
  passwordEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), passwordEdit_));
  saveCheck_ = Named(new QCheckBox(this), 6101);
  auto* ok = Button(this, 6201);
  auto* cancel = Button(this, 6202);
  ok->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, 6301, passwordEdit_), 0, 0);
  grid->addWidget(passwordEdit_, 0, 1);
  grid->addWidget(Label(this, 6302), 0, 2);
  grid->addWidget(saveCheck_, 1, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  ApplyDialogTexts(*this, kBoxPasswordTexts);
  connect(ok, &QPushButton::clicked, this, [this] {
    Confirm();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CPasswordDlg::Confirm() {
  // The password becomes current even with the box unticked; the flag decides whether SaveSettings
  // writes it or an empty string. The order in the braces must follow PasswordInfo's fields.
  SetPasswordInfo({passwordEdit_->text().toStdU16String(), saveCheck_->isChecked() ? 1 : 0});
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CAboutDlg");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  const CVersionInformation version;
  // The name becomes part of a printf format, in which Query fills the two %04X with language and
  // code page, so it must hold no percent sign. A value that is not found gives an empty label.
  const auto value = [&version](const char* name) {
    return QString::fromStdU16String(
        version.Query(std::string("\\StringFileInfo\\%04X%04X\\") + name).value_or(std::u16string()));
  };
  auto* icon = Named(new QLabel(this), 128);
  icon->setPixmap(windowIcon().pixmap(32, 32));
  auto* product = Named(new QLabel("Pagemill", this), 102);
  auto* fileVersion = Named(new QLabel(value("FileVersion"), this), 1121);
  auto* language = Named(new QLabel(this), 1122);
  auto* legal = Named(new QLabel(value("LegalCopyright"), this), 1124);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("IDOK");
  ok->setDefault(true);

  auto* texts = new QVBoxLayout;
  for (QLabel* label : {product, fileVersion, language, legal}) texts->addWidget(label);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  row->addWidget(ok, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);

  SetAboutTexts(*this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

int RunBasicSettings(SettingInfo& settings, QWidget* parent, const std::vector<std::u16string>& folderNames) {
  std::vector<std::u16string> boxes;
  // The first name is left out, so name i appears in row i - 1 and is stored as boxIndex i. The
  // size test also keeps begin() + 1 from being formed on an empty vector.
  if (folderNames.size() > 1) boxes.assign(folderNames.begin() + 1, folderNames.end());
  CBasicSettingDlg dialog(std::move(boxes), parent);
  if (dialog.exec() != QDialog::Accepted) return 0;
  // Confirm has published the record by now; on Cancel the caller's settings stay as they were.
  settings = GetSettingInfo();
  return 1;
}

int RunPasswordDialog(QWidget* parent) {
  CPasswordDlg dialog(parent);
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace pagemill
