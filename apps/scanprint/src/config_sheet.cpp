/*
 * Builds the settings sheet, its three tab pages and the dialogs for folder details, margins and
 * version. The folder page works on its own table of places, which the detail dialog feeds through
 * RegisterEdit; the other two pages keep their values in their widgets. Nothing reaches the tray
 * until CConfigPSheet::Apply collects all three pages and hands them over in one call, after which
 * the folder page is read again. Many handlers change widgets that would signal back, so signals
 * are blocked or connected late to keep them from calling each other.
 */
#include "copyrelay/config_sheet.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cstring>

#include "copyrelay/texts.h"
#include "platform/bitmap_resource.h"
#include "platform/message_box_window.h"
#include "platform/module.h"
#include "platform/text.h"
#include "tavfhawk/tavfhawk.h"

namespace copyrelay {
namespace {

std::string Narrow(const QString& text) { return platform::WideToAnsi(text.toStdU16String()); }

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression. The object name is the handle by which a control can be looked up from outside.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

QLabel* Label(UINT id, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(QText(id), parent);
  label->setBuddy(buddy);
  return label;
}

// The margin dialog's owner-drawn preview button: bitmap 111 stretched over the button but its
// top-right and bottom-left 2 x 2 corners, with the printable area as a focus rectangle.
class MarginPreview : public QPushButton {
 public:
  MarginPreview(const Margins& margins, bool metric, QWidget* parent)
      : QPushButton(parent), margins_(margins), metric_(metric) {
    // The picture is loaded once here; paintEvent only scales it to the button.
    const HMODULE program[] = {platform::CurrentModule()};
    picture_ = platform::gui::LoadBitmapResource(program, kPreviewBitmap);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect client = rect();
    QRegion area(client);
    // QRect::right() is the last column itself, so the block starts one before it: on a button 90
    // wide it covers columns 88 and 89. The same holds for bottom() below.
    area -= QRegion(client.right() - 1, client.top(), 2, 2);
    area -= QRegion(client.left(), client.bottom() - 1, 2, 2);
    painter.setClipRegion(area);
    painter.drawImage(client, picture_);
    // The corners are spared by the picture only; the focus rectangle is drawn without the clip.
    painter.setClipping(false);
    const PixelRect focus = PrintableAreaRect(margins_, metric_, {0, 0, width(), height()});
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // A stroked rectangle is one pixel wider and higher than its size: this one ends inside.
    painter.drawRect(focus.left, focus.top, focus.right - focus.left - 1, focus.bottom - focus.top - 1);
  }

 private:
  static constexpr UINT kPreviewBitmap = 111;
  // A reference to the dialog's live values: the dialog changes them and calls update(), and the
  // next paint shows the new margins. The referenced object must stay in place for as long as the
  // button can paint.
  const Margins& margins_;
  bool metric_;
  QImage picture_;
};

QSpinBox* Spin(int maximum, const char* name, QWidget* parent) {
  auto* spin = Named(new QSpinBox(parent), name);
  spin->setRange(0, maximum);
  return spin;
}

}  // namespace

// Resource texts are ANSI, so they go through UTF-16 instead of being passed to QString as bytes.
QString QText(UINT id) { return QString::fromStdU16String(platform::AnsiToWide(ResourceText(id))); }

void WarningBox(UINT id, QWidget* owner) {
  const std::u16string text = platform::AnsiToWide(ResourceText(id));
  const std::u16string caption = platform::AnsiToWide(ResourceText(IDS_TITLE));
  MessageBoxW(owner, text.c_str(), caption.c_str(), MB_ICONWARNING);
}

CVersionDlg::CVersionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("CVersionDlg");
  setWindowTitle(QText(261));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Named(new QLabel("KVO Copy Relay", this), "IDC_1057"));
  layout->addWidget(Named(new QLabel("Version 1.0.0.2", this), "IDC_1058"));
  layout->addWidget(Named(new QLabel("Language " + QString::fromStdString(GetLanguageVersion()), this), "IDC_1059"));
  layout->addWidget(
      Named(new QLabel("Prints the scans the device stores in this computer's shared folders.", this), "IDC_1060"));
  auto* buttons = new QDialogButtonBox(this);
  Named(buttons->addButton(QText(IDS_OK), QDialogButtonBox::AcceptRole), "IDOK");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

// Margin dialog: Top 1028/1029, Left 1030/1031, Right 1032/1033, Bottom 1034/1035, unit 1039.
CMarginDlg::CMarginDlg(const Margins& margins, bool metric, QWidget* parent)
    : QDialog(parent), metric_(metric), values_(margins) {
  setObjectName("CMarginDlg");
  setWindowTitle(QText(251));
  const struct {
    UINT label;
    const char* edit;
    const char* spin;
  } sides[] = {{254, "IDC_1028", "IDC_1029"},
               {255, "IDC_1030", "IDC_1031"},
               {256, "IDC_1032", "IDC_1033"},
               {257, "IDC_1034", "IDC_1035"}};
  auto* grid = new QGridLayout(this);
  // The preview refers to values_ itself, so the clamping in the loop below shows in it without
  // another call.
  preview_ = Named(new MarginPreview(values_, metric, this), "IDC_1037");
  preview_->setFixedSize(90, 127);
  // Same order as sides[] above and as Side() below: top, left, right, bottom. The index passed to
  // Take, Step and Show counts in this order, so all three lists must change together.
  int* fields[] = {&values_.top, &values_.left, &values_.right, &values_.bottom};
  for (int side = 0; side < 4; ++side) {
    *fields[side] = std::clamp(*fields[side], 0, MaxMargin(metric));
    edits_[std::size_t(side)] = Named(new QLineEdit(this), sides[side].edit);
    edits_[std::size_t(side)]->setMaxLength(8);
    spins_[std::size_t(side)] = Spin(MaxMargin(metric), sides[side].spin, this);
    // Set before valueChanged is connected, so filling the dialog doesn't run Step.
    spins_[std::size_t(side)]->setValue(*fields[side]);
    grid->addWidget(Label(sides[side].label, edits_[std::size_t(side)], this), side, 0);
    grid->addWidget(edits_[std::size_t(side)], side, 1);
    grid->addWidget(spins_[std::size_t(side)], side, 2);
    Show(side);
    // textEdited comes from the user's typing and not from setText, so Show can rewrite the text
    // without calling Take again.
    connect(edits_[std::size_t(side)], &QLineEdit::textEdited, this,
            [this, side](const QString& text) { Take(side, text); });
    // Only when the user leaves the field or presses Enter is the typed text replaced by its
    // normal form, for example "12." by "12.0" when metric.
    connect(edits_[std::size_t(side)], &QLineEdit::editingFinished, this, [this, side] { Show(side); });
    connect(spins_[std::size_t(side)], &QSpinBox::valueChanged, this, [this, side](int value) { Step(side, value); });
  }
  grid->addWidget(Named(new QLabel(QText(metric ? 252 : 253), this), "IDC_1039"), 4, 0, 1, 3);
  grid->addWidget(preview_, 0, 3, 5, 1);
  auto* buttons = new QDialogButtonBox(this);
  Named(buttons->addButton(QText(IDS_OK), QDialogButtonBox::AcceptRole), "IDOK");
  Named(buttons->addButton(QText(IDS_CANCEL), QDialogButtonBox::RejectRole), "IDCANCEL");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, 5, 0, 1, 3);
}

CMarginDlg::~CMarginDlg() {
  // The edits are deleted by the QWidget base destructor, after this class's members are gone. An
  // edit that loses the focus on the way can still emit editingFinished, and Show would then work
  // on destroyed members.
  for (QLineEdit* edit : edits_) QObject::disconnect(edit, nullptr, this, nullptr);
}

namespace {
// Index 0 to 3 means top, left, right, bottom; any other index reads past the array.
int& Side(Margins& margins, int side) {
  int* fields[] = {&margins.top, &margins.left, &margins.right, &margins.bottom};
  return *fields[side];
}
}  // namespace

void CMarginDlg::Take(int side, const QString& text) {
  Side(values_, side) = ParseMargin(Narrow(text), metric_);
  // Without the block, setValue would run Step, which rewrites the text while the user is still
  // typing in it. Typing "12." when metric sets the spin box to 120 and leaves the text alone.
  const QSignalBlocker block(spins_[std::size_t(side)]);
  spins_[std::size_t(side)]->setValue(Side(values_, side));
  preview_->update();
}

// The opposite path to Take: the spin box leads, and the text is rewritten to match. The position
// is already in margin units, so 125 shows as "12.5" when metric.
void CMarginDlg::Step(int side, int position) {
  Side(values_, side) = std::clamp(position, 0, MaxMargin(metric_));
  Show(side);
  preview_->update();
}

void CMarginDlg::Show(int side) {
  edits_[std::size_t(side)]->setText(QString::fromStdString(FormatMargin(Side(values_, side), metric_)));
}

// Detailed Folder Settings: folder 1006, printer 1018, name 1019, account 1021, password 1023,
// Browse 1008, Margin 1011.
CFolderDetailDlg::CFolderDetailDlg(const FolderRecord& record, int slot, const ShareLookup& shares, bool metric,
                                   QWidget* parent)
    : QDialog(parent), record_(record), slot_(slot), shares_(shares), metric_(metric) {
  setObjectName("CFolderDetailDlg");
  setWindowTitle(QText(241));
  auto* form = new QGridLayout(this);
  folder_ = Named(new QLineEdit(QString::fromStdString(record.folder), this), "IDC_1006");
  // Read-only, so a folder picked here can only come through ChooseFolder and its checks.
  folder_->setReadOnly(true);
  auto* browse = Named(new QPushButton(QText(243), this), "IDC_1008");
  printers_ = Named(new QComboBox(this), "IDC_1018");
  name_ = Named(new QLineEdit(QString::fromStdString(record.name), this), "IDC_1019");
  name_->setMaxLength(24);
  account_ = Named(new QLineEdit(QString::fromStdString(record.account), this), "IDC_1021");
  account_->setMaxLength(64);
  password_ = Named(new QLineEdit(QString::fromStdString(record.password), this), "IDC_1023");
  password_->setMaxLength(28);
  password_->setEchoMode(QLineEdit::Password);
  auto* margin = Named(new QPushButton(QText(245), this), "IDC_1011");
  form->addWidget(new QLabel(QText(242), this), 0, 0);
  form->addWidget(folder_, 0, 1);
  form->addWidget(browse, 0, 2);
  form->addWidget(Label(244, printers_, this), 1, 0);
  form->addWidget(printers_, 1, 1);
  form->addWidget(margin, 1, 2);
  form->addWidget(Label(246, name_, this), 2, 0);
  form->addWidget(name_, 2, 1);
  form->addWidget(Label(247, account_, this), 3, 0);
  form->addWidget(account_, 3, 1);
  form->addWidget(Label(248, password_, this), 4, 0);
  form->addWidget(password_, 4, 1);
  auto* buttons = new QDialogButtonBox(this);
  ok_ = Named(buttons->addButton(QText(IDS_OK), QDialogButtonBox::AcceptRole), "IDOK");
  Named(buttons->addButton(QText(IDS_CANCEL), QDialogButtonBox::RejectRole), "IDCANCEL");
  // Goes to this class's own accept, which tests the password before the dialog may close.
  connect(buttons, &QDialogButtonBox::accepted, this, &CFolderDetailDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addWidget(buttons, 5, 0, 1, 3);
  for (const std::string& printer : LocalPrinters()) printers_->addItem(QString::fromStdString(printer));
  const int chosen = printers_->findText(QString::fromStdString(record.printer));
  // A printer that is no longer installed falls back to the first in the list. With an empty list
  // the index has no effect, and Run refuses to open the dialog.
  printers_->setCurrentIndex(chosen < 0 ? 0 : chosen);
  // Neither account nor folder means the place is new, so the login name is offered as the
  // account.
  if (record.account.empty() && record.folder.empty()) {
    const char* user = std::getenv("USER");
    account_->setText(user ? user : "");
  }
  browse->setEnabled(shares_.IsShareApiAvailable());
  connect(browse, &QPushButton::clicked, this, [this] {
    // A cancelled folder dialog returns an empty string, and the present folder stays.
    const QString folder = QFileDialog::getExistingDirectory(this, QText(250), folder_->text());
    if (!folder.isEmpty()) ChooseFolder(Narrow(folder));
  });
  connect(margin, &QPushButton::clicked, this, [this] {
    CMarginDlg dialog(record_.margins, metric_, this);
    // Margins have no widget in this dialog, so they are kept in record_, and only if the margin
    // dialog ends with OK.
    if (dialog.exec() == QDialog::Accepted) record_.margins = dialog.Values();
  });
  for (QLineEdit* edit : {name_, account_, password_})
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  // The texts were set before the signals were connected, so the first state of OK has to be
  // worked out here.
  UpdateOk();
}

// To be called in place of exec(), as it adds the printer check. False means either no printer or
// a cancelled dialog; only after true are Values() meant to be used. The warning belongs to the
// parent because this dialog isn't on screen yet.
bool CFolderDetailDlg::Run() {
  if (printers_->count() == 0) {
    WarningBox(IDS_NO_PRINTER, parentWidget());
    return false;
  }
  return exec() == QDialog::Accepted;
}

// Takes a folder of at most 200 bytes in ANSI that is already shared. Otherwise it returns false
// and leaves the field as it was.
bool CFolderDetailDlg::ChooseFolder(const std::string& folder) {
  if (folder.size() > 200 || !shares_.IsFolderShared(folder)) return false;
  folder_->setText(QString::fromStdString(folder));
  UpdateOk();
  return true;
}

void CFolderDetailDlg::UpdateOk() { ok_->setEnabled(!folder_->text().isEmpty() && !name_->text().isEmpty()); }

FolderRecord CFolderDetailDlg::Values() const {
  // Starts from the record so that what has no widget, the margins among it, is carried along. The
  // address is carried too, but FolderPage::Register replaces it with the local one.
  FolderRecord values = record_;
  values.printer = Narrow(printers_->currentText());
  values.folder = Narrow(folder_->text());
  values.name = Narrow(name_->text());
  values.account = Narrow(account_->text());
  values.password = Narrow(password_->text());
  return values;
}

void CFolderDetailDlg::accept() {
  const FolderRecord values = Values();
  // The password is scrambled under the key registration uses: the account and the share's path.
  if (!IsRegistrablePassword(values.password, values.account, shares_.MakeShareUnc(values.folder, slot_))) {
    WarningBox(IDS_BAD_PASSWORD, this);
    // The dialog stays open with the whole password selected, so the next key typed replaces it.
    password_->setFocus();
    password_->selectAll();
    return;
  }
  QDialog::accept();
}

// General: Log 1002, Pop 1003, Delete 1007, Day 1004/1012, Hour 1005/1013, Memory 1009.
CConfigPPage::CConfigPPage(const Profile& profile) {
  // Created without a parent, like the other two pages; the tab widget takes ownership when the
  // page is added.
  setObjectName("CConfigPPage");
  auto* layout = new QGridLayout(this);
  log_ = Named(new QCheckBox(QText(222), this), "IDC_1002");
  pop_ = Named(new QCheckBox(QText(223), this), "IDC_1003");
  delete_ = Named(new QCheckBox(QText(224), this), "IDC_1007");
  memory_ = Named(new QCheckBox(QText(228), this), "IDC_1009");
  day_ = Spin(99, "IDC_1004", this);
  hour_ = Spin(23, "IDC_1005", this);
  layout->addWidget(log_, 0, 0, 1, 3);
  layout->addWidget(pop_, 1, 0, 1, 3);
  layout->addWidget(delete_, 2, 0, 1, 3);
  layout->addWidget(Named(new QLabel(QText(225), this), "IDC_1044"), 3, 0);
  layout->addWidget(day_, 3, 1);
  layout->addWidget(Named(new QLabel(QText(226), this), "IDC_1040"), 3, 2);
  layout->addWidget(hour_, 4, 1);
  layout->addWidget(Named(new QLabel(QText(227), this), "IDC_1042"), 4, 2);
  layout->addWidget(memory_, 5, 0, 1, 3);
  // Only a stored 1 counts as checked. When the entry is missing, Delete and Memory default to on,
  // Log and Pop to off.
  log_->setChecked(profile.GetInt("Config", "Log", 0) == 1);
  pop_->setChecked(profile.GetInt("Config", "Pop", 0) == 1);
  delete_->setChecked(profile.GetInt("Config", "Delete", 1) == 1);
  // The spin boxes clamp what the profile holds, so 120 days would show as 99.
  day_->setValue(profile.GetInt("Config", "Day", 0));
  hour_->setValue(profile.GetInt("Config", "Hour", 0));
  memory_->setChecked(profile.GetInt("Config", "Memory", 1) == 1);
  connect(delete_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  // The handler was connected after the box was set, so the first state needs its own call.
  UpdateEnabling();
}

// Switching the boxes off keeps their numbers, and Values() still returns them, so they are there
// again when Delete is checked.
void CConfigPPage::UpdateEnabling() {
  day_->setEnabled(delete_->isChecked());
  hour_->setEnabled(delete_->isChecked());
}

GeneralSettings CConfigPPage::Values() const {
  // Filled by position: the order has to follow the fields of GeneralSettings.
  return {log_->isChecked() ? 1 : 0,
          pop_->isChecked() ? 1 : 0,
          delete_->isChecked() ? 1 : 0,
          day_->value(),
          hour_->value(),
          memory_->isChecked() ? 1 : 0};
}

// Network Settings: address 1027, HTTP 1020, HTTPS 1043, secure 1045.
CPortPPage::CPortPPage(CTrayWnd& tray, const Profile& profile) {
  setObjectName("CPortPPage");
  auto* layout = new QGridLayout(this);
  address_ = Named(new QLineEdit(QString::fromStdString(tray.GetDeviceAddress()), this), "IDC_1027");
  http_ = Named(new QSpinBox(this), "IDC_1020");
  https_ = Named(new QSpinBox(this), "IDC_1043");
  // Must come before the values are set: a new spin box ends at 99 and would cut 443 down to that.
  for (QSpinBox* port : {http_, https_}) port->setRange(1, 65535);
  http_->setValue(tray.GetDeviceHttpPort());
  https_->setValue(tray.GetDeviceHttpsPort());
  secure_ = Named(new QCheckBox(QText(236), this), "IDC_1045");
  secure_->setChecked(profile.GetInt("NetWork", "ssl", 1) == 1);
  layout->addWidget(Named(Label(232, address_, this), "IDC_1051"), 0, 0);
  layout->addWidget(address_, 0, 1);
  layout->addWidget(Named(Label(234, http_, this), "IDC_1036"), 1, 0);
  layout->addWidget(http_, 1, 1);
  layout->addWidget(Named(Label(235, https_, this), "IDC_1038"), 2, 0);
  layout->addWidget(https_, 2, 1);
  layout->addWidget(secure_, 3, 0, 1, 2);
  auto* search = Named(new QPushButton(QText(233), this), "IDC_1025");
  layout->addWidget(search, 0, 2);
  connect(search, &QPushButton::clicked, this, [this] {
    // The device search's dialog; a device chosen there gives the address and both ports.
    tagFHAMFPADDRA device{};
    // A search that ends without a device leaves all three fields untouched.
    if (!FHAGetSelectedMFPAddrA(this, &device, 2, nullptr, nullptr)) return;
    // The address is a fixed array, so its length is bounded by the array's size in case no NUL
    // ends it.
    address_->setText(QString::fromLocal8Bit(device.IPv4, int(::strnlen(device.IPv4, sizeof device.IPv4))));
    // A port below 1 counts as not given and becomes the standard one, 80 here and 443 for HTTPS.
    http_->setValue(device.HTTP >= 1 ? device.HTTP : 80);
    https_->setValue(device.HTTPS >= 1 ? device.HTTPS : 443);
  });
  connect(secure_, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  UpdateEnabling();
}

// Only the port that the secure setting selects can be edited. Values() returns both, so the other
// one isn't lost.
void CPortPPage::UpdateEnabling() {
  http_->setEnabled(!secure_->isChecked());
  https_->setEnabled(secure_->isChecked());
}

NetworkSettings CPortPPage::Values() const {
  return {Narrow(address_->text()), http_->value(), https_->value(), secure_->isChecked() ? 1 : 0};
}

// Folder Settings: list 1014, Register/Edit 1015, Erase 1016, "Cannot connect" 1041.
CFolderPPage::CFolderPPage(CTrayWnd& tray, bool metric) : tray_(tray), metric_(metric) {
  setObjectName("CFolderPPage");
  auto* layout = new QVBoxLayout(this);
  list_ = Named(new QListWidget(this), "IDC_1014");
  noConnection_ = Named(new QLabel(QText(217), this), "IDC_1041");
  register_ = Named(new QPushButton(QText(215), this), "IDC_1015");
  erase_ = Named(new QPushButton(QText(216), this), "IDC_1016");
  layout->addWidget(list_);
  layout->addWidget(noConnection_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(register_);
  buttons->addWidget(erase_);
  layout->addLayout(buttons);
  connect(list_, &QListWidget::currentRowChanged, this, [this] { Evaluate(); });
  connect(list_, &QListWidget::itemChanged, this, [this] { Evaluate(); });
  connect(erase_, &QPushButton::clicked, this, [this] { Erase(); });
  connect(register_, &QPushButton::clicked, this, [this] {
    // RegisterEdit receives the detail dialog as a function, so the rules for the list don't
    // depend on that dialog. An empty result stands for a cancelled or refused dialog.
    RegisterEdit([this](const FolderRecord& record, int slot) -> std::optional<FolderRecord> {
      CFolderDetailDlg dialog(record, slot, tray_.Shares(), metric_, this);
      if (!dialog.Run()) return std::nullopt;
      return dialog.Values();
    });
  });
  FillList();
}

bool CFolderPPage::FillList() {
  // Read before Fill, which copies the tray's slots, so the page shows them as they stand after
  // the read. Fill overwrites each entry, so edits that weren't applied are dropped.
  const bool connected = tray_.ReadAgentList();
  page_.Fill(tray_, metric_);
  Show();
  list_->setCurrentRow(0);
  for (QWidget* widget : std::initializer_list<QWidget*>{list_, register_, erase_}) {
    widget->setVisible(connected);
    // This switches both buttons on regardless of the row, which is why Evaluate has to follow and
    // set them for the selected place.
    widget->setEnabled(connected);
  }
  noConnection_->setVisible(!connected);
  Evaluate();
  return connected;
}

void CFolderPPage::Show() {
  // Clearing and refilling would emit selection and item changes, and Evaluate would then write
  // half-built check marks back into the entries.
  const QSignalBlocker block(list_);
  const int row = list_->currentRow();
  list_->clear();
  for (const FolderEntry& entry : page_.Entries()) {
    auto* item = new QListWidgetItem(QString::fromStdString(entry.text), list_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
  }
  // Puts the selection back, as clear() drops it. On the first fill the row is -1, which selects
  // nothing until FillList chooses row 0.
  list_->setCurrentRow(row);
}

// Brings the check mark, the entry and the two buttons into line for the current row. Without a
// selection the row is -1 and nothing happens.
void CFolderPPage::Evaluate() {
  const int row = list_->currentRow();
  if (row < 0 || row >= kPlaceCount) return;
  FolderEntry& entry = page_.Entries()[std::size_t(row)];
  if (QListWidgetItem* item = list_->item(row)) {
    // A check mark set on a place that belongs to another computer is taken back here, so such a
    // place can't be registered or erased from this page.
    entry.checked = item->checkState() == Qt::Checked && page_.CanEdit(row);
    // Without the block, setCheckState could emit itemChanged and call Evaluate again from within
    // itself.
    const QSignalBlocker block(list_);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
  }
  register_->setEnabled(entry.checked);
  erase_->setEnabled(entry.checked);
}

// Runs the given function on a copy of the page's logic: check the row, ask for values, register
// them, redraw. The function gets the record and the place counted from 0, and is not called
// unless the place is checked and editable.
void CFolderPPage::RegisterEdit(const std::function<std::optional<FolderRecord>(const FolderRecord&, int)>& detail) {
  const int row = list_->currentRow();
  if (row < 0 || row >= kPlaceCount || !page_.CanEdit(row) || !page_.Entries()[std::size_t(row)].checked) return;
  const auto values = detail(page_.Entries()[std::size_t(row)].record, row);
  if (!values) return;
  // Register has changed nothing when it returns an id, so after the warning the entry and the
  // list still agree.
  if (page_.Register(row, *values, tray_.LocalAddress()) != 0) {
    WarningBox(IDS_FOLDER_REGISTERED, this);
    return;
  }
  Show();
  Evaluate();
}

void CFolderPPage::Erase() {
  const int row = list_->currentRow();
  if (row < 0 || row >= kPlaceCount || !page_.Entries()[std::size_t(row)].checked) return;
  // Changes the page's table only; the place is freed for good no earlier than Apply.
  page_.Erase(row);
  Show();
  Evaluate();
}

CConfigPSheet::CConfigPSheet(CTrayWnd& tray, const Profile& profile, bool metric, QWidget* parent)
    : QDialog(parent), tray_(tray) {
  setObjectName("CConfigPSheet");
  setWindowTitle(QText(211));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  folder_ = new CFolderPPage(tray, metric);
  general_ = new CConfigPPage(profile);
  network_ = new CPortPPage(tray, profile);
  tabs_->addTab(folder_, QText(212));
  tabs_->addTab(general_, QText(221));
  tabs_->addTab(network_, QText(231));
  layout->addWidget(tabs_);
  auto* buttons = new QDialogButtonBox(this);
  Named(buttons->addButton(QText(IDS_OK), QDialogButtonBox::AcceptRole), "IDOK");
  Named(buttons->addButton(QText(IDS_CANCEL), QDialogButtonBox::RejectRole), "IDCANCEL");
  QPushButton* apply = Named(buttons->addButton(QDialogButtonBox::Apply), "ID_APPLY_NOW");
  connect(buttons, &QDialogButtonBox::accepted, this, &CConfigPSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A button with the apply role triggers neither accepted nor rejected, so it needs its own
  // connection.
  connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
  layout->addWidget(buttons);
  resize(sizeHint().expandedTo(QSize(440, 360)));
}

// Passes the folder page's changed flag along with the values of all three pages, and returns the
// tray's result. The flag is cleared and the list read again whatever that result is, so the page
// then shows the tray's places and not the edits. The flag has to be read before it is cleared.
int CConfigPSheet::Apply() {
  const int result = tray_.OnRegisterFolders(folder_->Page().Changed(),
                                             folder_->Page().Values(general_->Values(), network_->Values()));
  folder_->Page().ClearChanged();
  folder_->FillList();
  return result;
}

void CConfigPSheet::accept() {
  // A result of 500 keeps the sheet open; any other closes it. Cancel closes without calling
  // Apply, but doesn't take back what an earlier Apply handed over.
  if (Apply() != 500) QDialog::accept();
}

}  // namespace copyrelay
