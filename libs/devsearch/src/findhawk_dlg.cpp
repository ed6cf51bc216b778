/*
 * Runs the modal device dialog over the settings and profile of one CFindhawkDLLApp. exec() first
 * fills the controls through OnInitDialog, from the address and flags set beforehand, then enters
 * the modal loop. A newly selected list row is copied into the address edit, so accept() has one
 * source for the choice: the edit's text, which it stores in the profile before closing. Refresh
 * runs CSearchDlg and then rebuilds the list from the profile. The rows refer to devices_ by
 * index, so both are replaced together in FillList.
 */
#include "findhawk_dlg.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTreeWidget>

#include "findhawk_app.h"
#include "findhawk_error.h"
#include "findhawk_log.h"
#include "findhawk_strings.h"
#include "platform/dialog_units.h"
#include "platform/text.h"
#include "port_text.h"
#include "search_dlg.h"
#include "tavfhawk/tavfhawk.h"

using namespace findhawk::resources;

namespace {

constexpr int kMaxAddressChars = 15;

QString Text(UINT id) { return QString::fromStdU16String(FindhawkText(id)); }

QString FieldText(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

// Checks the length only: 1 to 15 characters pass, an empty text or one of 16 does not.
bool IsValidAddress(const QString& address) { return !address.isEmpty() && address.size() <= kMaxAddressChars; }

// Read-only edits are greyed, as Windows shows them: the window colour behind the text.
void SetReadOnly(QLineEdit& edit, bool readOnly) {
  edit.setReadOnly(readOnly);
  QPalette palette = edit.palette();
  // The editable state takes its base brush from the application palette, because the edit's own
  // was replaced by the window brush while it was read-only.
  palette.setBrush(QPalette::Base, readOnly ? palette.brush(QPalette::Window) : QApplication::palette(&edit).base());
  edit.setPalette(palette);
}

// The address column takes its share of the list, but never less than the widest IPv4 text and
// its title need; the name column has the rest.
int AddressColumnWidth(const QTreeWidget& list, int listWidth) {
  const QFontMetrics metrics(list.font());
  const int margins = 2 * metrics.averageCharWidth();
  const int widest = std::max(metrics.horizontalAdvance("888.888.888.888"),
                              QFontMetrics(list.header()->font()).horizontalAdvance(list.headerItem()->text(0)));
  // In a list 400 pixels wide the share is 120; if the text and margins need 130, the column gets
  // 130.
  return std::max(listWidth * 30 / 100, widest + margins);
}

}  // namespace

CFindhawkDlg::CFindhawkDlg(CFindhawkDLLApp& app, QWidget* parent)
    : QDialog(parent),
      app_(app),
      okButton_(new QPushButton(this)),
      cancelButton_(new QPushButton(this)),
      refreshButton_(new QPushButton(this)),
      addressEdit_(new QLineEdit(this)),
      list_(new QTreeWidget(this)),
      changePortCheck_(new QCheckBox(this)),
      portEdit_(new QLineEdit(this)) {
  setObjectName("CFindhawkDlg");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 234, 198).size());

  // Controls named by their identifiers: IDOK, IDCANCEL, 6010 ... 6017 (the icon has none).
  auto* addressLabel = new QLabel(this);
  auto* detectedLabel = new QLabel(this);
  auto* icon = new QLabel(this);
  auto* portGroup = new QGroupBox(this);
  okButton_->setObjectName("IDOK");
  cancelButton_->setObjectName("IDCANCEL");
  refreshButton_->setObjectName("6010");
  addressLabel->setObjectName("6011");
  addressEdit_->setObjectName("6012");
  detectedLabel->setObjectName("6013");
  list_->setObjectName("6014");
  portGroup->setObjectName("6015");
  changePortCheck_->setObjectName("6016");
  portEdit_->setObjectName("6017");

  platform::gui::PlaceByDialogUnits(*okButton_, 162, 12, 66, 14);
  platform::gui::PlaceByDialogUnits(*cancelButton_, 162, 30, 66, 14);
  platform::gui::PlaceByDialogUnits(*refreshButton_, 162, 54, 66, 14);
  platform::gui::PlaceByDialogUnits(*addressLabel, 6, 12, 156, 8);
  platform::gui::PlaceByDialogUnits(*icon, 12, 24, 20, 20);
  platform::gui::PlaceByDialogUnits(*addressEdit_, 36, 30, 114, 14);
  platform::gui::PlaceByDialogUnits(*detectedLabel, 6, 60, 156, 8);
  platform::gui::PlaceByDialogUnits(*list_, 12, 72, 216, 72);
  platform::gui::PlaceByDialogUnits(*portGroup, 6, 150, 222, 42);
  platform::gui::PlaceByDialogUnits(*changePortCheck_, 12, 162, 210, 10);
  platform::gui::PlaceByDialogUnits(*portEdit_, 24, 174, 40, 14);
  // The group box is created after the check box and the port edit, so as a later sibling it would
  // lie over them and take their mouse clicks.
  portGroup->lower();

  setWindowTitle(Text(IDS_FINDHAWK_TITLE));
  okButton_->setText(Text(IDS_OK));
  cancelButton_->setText(Text(IDS_CANCEL));
  refreshButton_->setText(Text(IDS_REFRESH));
  addressLabel->setText(Text(IDS_ADDRESS_LABEL));
  // The buddy gets the focus when the label's mnemonic is pressed: Alt+A with the built-in text
  // "IP &Address or Host Name".
  addressLabel->setBuddy(addressEdit_);
  detectedLabel->setText(Text(IDS_DETECTED_LABEL));
  detectedLabel->setBuddy(list_);
  portGroup->setTitle(Text(IDS_PORT_GROUP));
  changePortCheck_->setText(Text(IDS_CHANGE_PORT));
  const int iconSize = platform::gui::DialogUnitRect(*this, 0, 0, 20, 20).height();
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(iconSize, iconSize));

  okButton_->setDefault(true);
  okButton_->setAutoDefault(true);
  portEdit_->setAlignment(Qt::AlignRight);
  // Only digits can be typed, as in a number edit.
  portEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), portEdit_));

  connect(okButton_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { reject(); });
  connect(refreshButton_, &QPushButton::clicked, this, [this] { OnRefresh(); });
  connect(addressEdit_, &QLineEdit::textChanged, this, [this] { OnAddressChanged(); });
  connect(portEdit_, &QLineEdit::textChanged, this, [this] { OnPortChanged(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  // clicked, unlike toggled, is not emitted by setChecked(), so OnInitDialog can set the box
  // without running the handler.
  connect(changePortCheck_, &QCheckBox::clicked, this, [this] { OnChangePortClicked(); });
}

int CFindhawkDlg::exec() {
  // Done here and not in the constructor, because SetAddress and SetFlags are called between
  // construction and exec().
  OnInitDialog();
  return QDialog::exec();
}

void CFindhawkDlg::OnInitDialog() {
  list_->setColumnCount(2);
  list_->setHeaderLabels({Text(IDS_COLUMN_ADDRESS), Text(IDS_COLUMN_NAME)});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  const int width = list_->viewport()->width();
  const int addressWidth = AddressColumnWidth(*list_, width);
  list_->setColumnWidth(0, addressWidth);
  // The address column can be wider than the viewport, which would make the remainder negative.
  list_->setColumnWidth(1, std::max(0, width - addressWidth));

  addressEdit_->setMaxLength(kMaxAddressChars);
  // setMaxLength would cut a longer address into a different one, so such an address is not
  // entered at all.
  if (address_.size() <= static_cast<std::size_t>(kMaxAddressChars))
    addressEdit_->setText(QString::fromStdU16String(address_));
  // Read-only stops typing only; setText still works, so picking a device from the list fills the
  // edit in this mode too.
  SetReadOnly(*addressEdit_, flags_ & FHA_SELECT_ADDRESS_READONLY);

  const WORD sendPort = app_.Settings().SendPort;
  portEdit_->setText(QString::number(sendPort));
  // The box is ticked exactly when the port edit is editable. OnChangePortClicked keeps that
  // pairing.
  changePortCheck_->setChecked(sendPort != app_.DefaultSendPort());
  SetReadOnly(*portEdit_, sendPort == app_.DefaultSendPort());

  // A failed read is reported but does not stop the dialog: it opens with no devices listed, and
  // an address can still be given or a search started.
  try {
    FillList(app_.Profile().ReadResults());
  } catch (...) {
    ShowFindhawkError(this, findhawk_log::FailureToError("FindhawkDLL", __LINE__));
  }
  if (!address_.empty()) {
    // Marks the first row whose address equals the preset one, ignoring case.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list_->topLevelItem(i);
      if (platform::CompareNoCase(item->text(0).toStdU16String(), address_) == 0) {
        // The mark only: the item is not selected, so the typed text stays as it is.
        list_->selectionModel()->setCurrentIndex(list_->indexFromItem(item), QItemSelectionModel::NoUpdate);
        list_->setFocus();
        break;
      }
    }
  }
  // textChanged is emitted only when the text really changes, so an address left empty would not
  // have disabled OK. Both button states are therefore set explicitly.
  OnAddressChanged();
  OnPortChanged();
}

void CFindhawkDlg::FillList(const std::vector<CMfpAddr>& devices) {
  devices_ = devices;
  list_->clear();
  for (std::size_t i = 0; i < devices_.size(); ++i) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, FieldText(CMfpAddr::Text(devices_[i].IPv4)));
    item->setText(1, FieldText(CMfpAddr::Text(devices_[i].MachineName)));
    // A name cut by its column can still be read whole.
    item->setToolTip(0, item->text(0));
    item->setToolTip(1, item->text(1));
    // The row keeps its index into devices_, which OnSelectionChanged uses to find the record
    // again.
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
  }
}

void CFindhawkDlg::OnAddressChanged() { okButton_->setEnabled(IsValidAddress(addressEdit_->text())); }

// The validator lets an empty text, "0" and "70000" through; ParsePortText refuses them, and
// Refresh is then disabled.
void CFindhawkDlg::OnPortChanged() {
  refreshButton_->setEnabled(ParsePortText(portEdit_->text().toStdU16String()).has_value());
}

void CFindhawkDlg::OnSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // Losing the selection leaves the address edit as it is, so typed text is not wiped.
  if (selected.isEmpty()) return;
  const std::size_t index = selected.front()->data(0, Qt::UserRole).toULongLong();
  if (index < devices_.size()) addressEdit_->setText(FieldText(CMfpAddr::Text(devices_[index].IPv4)));
}

void CFindhawkDlg::OnChangePortClicked() {
  // Acts only when the box and the edit disagree, so a repeated call in the same state changes
  // nothing.
  if (changePortCheck_->isChecked() && portEdit_->isReadOnly()) {
    SetReadOnly(*portEdit_, false);
  } else if (!changePortCheck_->isChecked() && !portEdit_->isReadOnly()) {
    // Unticking discards the typed port. The text change runs OnPortChanged, so Refresh is enabled
    // again if an unusable port had disabled it.
    portEdit_->setText(QString::number(app_.DefaultSendPort()));
    SetReadOnly(*portEdit_, true);
  }
}

void CFindhawkDlg::OnRefresh() {
  const std::optional<WORD> port = ParsePortText(portEdit_->text().toStdU16String());
  if (!port) return;
  // Override cursors are stacked, so each set needs one restore. Do not return between here and
  // restoreOverrideCursor().
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CSearchDlg search(app_, this);
  search.SetSearchPort(*port);
  search.exec();
  int error = search.Result();
  // Any other result skips the update; FHA_ERROR_CANCELLED then ends silently, since
  // ShowFindhawkError has no message for it.
  if (error == FHA_ERROR_NONE) {
    // The list and the port change only once the new settings are stored: a failed Refresh keeps
    // both as they were.
    try {
      const std::vector<CMfpAddr> found = app_.Profile().ReadResults();
      FindhawkSettings settings = app_.Settings();
      settings.SendPort = *port;
      app_.Profile().SaveSettings(settings);
      app_.Settings() = settings;
      FillList(found);
    } catch (...) {
      error = findhawk_log::FailureToError("FindhawkDLL", __LINE__);
    }
  }
  // Restored before the message box opens, so the box does not appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (error != FHA_ERROR_NONE) ShowFindhawkError(this, error);
}

void CFindhawkDlg::accept() {
  const QString address = addressEdit_->text();
  // A double click on a row gets here without the OK button, so its disabled state alone does not
  // keep an invalid address out.
  if (!IsValidAddress(address)) return;
  try {
    address_ = address.toStdU16String();
    app_.Profile().SetSelected(address_);
  } catch (...) {
    // The choice could not be stored: say so and let the user try again or cancel.
    ShowFindhawkError(this, findhawk_log::FailureToError("FindhawkDLL", __LINE__));
    return;
  }
  // Set only after the choice is stored. Until then the dialog counts as cancelled, and Address()
  // is a choice only when Cancelled() is false.
  cancelled_ = false;
  QDialog::accept();
}

void CFindhawkDlg::reject() {
  cancelled_ = true;
  QDialog::reject();
}
