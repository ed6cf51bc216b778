#include "findhawk_dlg.h"

#include <QApplication>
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

namespace {

constexpr int kMaxAddressChars = 15;

QString Text(UINT id) { return QString::fromStdU16String(FindhawkText(id)); }

QString FieldText(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

bool IsValidAddress(const QString& address) { return !address.isEmpty() && address.size() <= kMaxAddressChars; }

}  // namespace

CFindhawkDlg::CFindhawkDlg(CFindhawkDLLApp& app, QWidget* parent)
    : QDialog(parent),
      m_app(app),
      m_pOk(new QPushButton(this)),
      m_pCancel(new QPushButton(this)),
      m_pRefresh(new QPushButton(this)),
      m_pAddress(new QLineEdit(this)),
      m_pList(new QTreeWidget(this)),
      m_pChangePort(new QCheckBox(this)),
      m_pPort(new QLineEdit(this)) {
  setObjectName("CFindhawkDlg");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 234, 198).size());

  // Controls named after their identifiers: 1, 2, 6010 ... 6017.
  auto* addressLabel = new QLabel(this);
  auto* detectedLabel = new QLabel(this);
  auto* icon = new QLabel(this);
  auto* portGroup = new QGroupBox(this);
  m_pOk->setObjectName("IDOK");
  m_pCancel->setObjectName("IDCANCEL");
  m_pRefresh->setObjectName("IDC_REFRESH");
  addressLabel->setObjectName("IDC_ADDRESS_LABEL");
  icon->setObjectName("IDC_ICON");
  m_pAddress->setObjectName("IDC_ADDRESS");
  detectedLabel->setObjectName("IDC_DETECTED_LABEL");
  m_pList->setObjectName("IDC_DEVICE_LIST");
  portGroup->setObjectName("IDC_PORT_GROUP");
  m_pChangePort->setObjectName("IDC_CHANGE_PORT");
  m_pPort->setObjectName("IDC_PORT");

  platform::gui::PlaceByDialogUnits(*m_pOk, 162, 12, 66, 14);
  platform::gui::PlaceByDialogUnits(*m_pCancel, 162, 30, 66, 14);
  platform::gui::PlaceByDialogUnits(*m_pRefresh, 162, 54, 66, 14);
  platform::gui::PlaceByDialogUnits(*addressLabel, 6, 12, 156, 8);
  platform::gui::PlaceByDialogUnits(*icon, 12, 24, 20, 20);
  platform::gui::PlaceByDialogUnits(*m_pAddress, 36, 30, 114, 14);
  platform::gui::PlaceByDialogUnits(*detectedLabel, 6, 60, 156, 8);
  platform::gui::PlaceByDialogUnits(*m_pList, 12, 72, 216, 72);
  platform::gui::PlaceByDialogUnits(*portGroup, 6, 150, 222, 42);
  platform::gui::PlaceByDialogUnits(*m_pChangePort, 12, 162, 210, 10);
  platform::gui::PlaceByDialogUnits(*m_pPort, 24, 174, 40, 14);
  portGroup->lower();

  setWindowTitle(Text(IDS_FINDHAWK_TITLE));
  m_pOk->setText(Text(IDS_OK));
  m_pCancel->setText(Text(IDS_CANCEL));
  m_pRefresh->setText(Text(IDS_REFRESH));
  addressLabel->setText(Text(IDS_ADDRESS_LABEL));
  addressLabel->setBuddy(m_pAddress);
  detectedLabel->setText(Text(IDS_DETECTED_LABEL));
  detectedLabel->setBuddy(m_pList);
  portGroup->setTitle(Text(IDS_PORT_GROUP));
  m_pChangePort->setText(Text(IDS_CHANGE_PORT));
  const int iconSize = platform::gui::DialogUnitRect(*this, 0, 0, 20, 20).height();
  icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(iconSize, iconSize));

  m_pOk->setDefault(true);
  m_pOk->setAutoDefault(true);
  m_pPort->setAlignment(Qt::AlignRight);
  // Only digits can be typed, as in a number edit.
  m_pPort->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_pPort));

  connect(m_pOk, &QPushButton::clicked, this, [this] { accept(); });
  connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_pRefresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
  connect(m_pAddress, &QLineEdit::textChanged, this, [this] { OnAddressChanged(); });
  connect(m_pPort, &QLineEdit::textChanged, this, [this] { OnPortChanged(); });
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
  connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(m_pChangePort, &QCheckBox::clicked, this, [this] { OnChangePortClicked(); });
}

int CFindhawkDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CFindhawkDlg::OnInitDialog() {
  m_pList->setColumnCount(2);
  m_pList->setHeaderLabels({Text(IDS_COLUMN_ADDRESS), Text(IDS_COLUMN_NAME)});
  m_pList->setRootIsDecorated(false);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setAllColumnsShowFocus(true);
  const int width = m_pList->width() - 4;
  m_pList->setColumnWidth(0, width * 30 / 100);
  m_pList->setColumnWidth(1, width * 70 / 100);

  m_pAddress->setMaxLength(kMaxAddressChars);
  if (m_strAddress.size() <= static_cast<std::size_t>(kMaxAddressChars))
    m_pAddress->setText(QString::fromStdU16String(m_strAddress));
  m_pAddress->setReadOnly(m_dwFlags & FHA_SELECT_ADDRESS_READONLY);

  const WORD sendPort = m_app.Settings().wSendPort;
  m_pPort->setText(QString::number(sendPort));
  m_pChangePort->setChecked(sendPort != m_app.DefaultSendPort());
  m_pPort->setReadOnly(sendPort == m_app.DefaultSendPort());

  try {
    FillList(m_app.Profile().ReadResults());
  } catch (...) {
    ShowFindhawkError(this, findhawk_log::FailureToError("FindhawkDLL", __LINE__));
  }
  if (!m_strAddress.empty()) {
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = m_pList->topLevelItem(i);
      if (platform::CompareNoCase(item->text(0).toStdU16String(), m_strAddress) == 0) {
        // The mark only: the item is not selected, so the typed text stays as it is.
        m_pList->selectionModel()->setCurrentIndex(m_pList->indexFromItem(item), QItemSelectionModel::NoUpdate);
        m_pList->setFocus();
        break;
      }
    }
  }
  OnAddressChanged();
  OnPortChanged();
}

void CFindhawkDlg::FillList(const std::vector<CMfpAddr>& devices) {
  m_devices = devices;
  m_pList->clear();
  for (std::size_t i = 0; i < m_devices.size(); ++i) {
    auto* item = new QTreeWidgetItem(m_pList);
    item->setText(0, FieldText(CMfpAddr::Text(m_devices[i].IPv4)));
    item->setText(1, FieldText(CMfpAddr::Text(m_devices[i].MachineName)));
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
  }
}

void CFindhawkDlg::OnAddressChanged() { m_pOk->setEnabled(IsValidAddress(m_pAddress->text())); }

void CFindhawkDlg::OnPortChanged() {
  m_pRefresh->setEnabled(ParsePortText(m_pPort->text().toStdU16String()).has_value());
}

void CFindhawkDlg::OnSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
  if (selected.isEmpty()) return;
  const std::size_t index = selected.front()->data(0, Qt::UserRole).toULongLong();
  if (index < m_devices.size()) m_pAddress->setText(FieldText(CMfpAddr::Text(m_devices[index].IPv4)));
}

void CFindhawkDlg::OnChangePortClicked() {
  if (m_pChangePort->isChecked() && m_pPort->isReadOnly()) {
    m_pPort->setReadOnly(false);
  } else if (!m_pChangePort->isChecked() && !m_pPort->isReadOnly()) {
    m_pPort->setText(QString::number(m_app.DefaultSendPort()));
    m_pPort->setReadOnly(true);
  }
}

void CFindhawkDlg::OnRefresh() {
  const std::optional<WORD> port = ParsePortText(m_pPort->text().toStdU16String());
  if (!port) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CSearchDlg search(m_app, this);
  search.SetSearchPort(*port);
  search.exec();
  int error = search.Result();
  if (error == FHA_ERROR_NONE) {
    try {
      FillList(m_app.Profile().ReadResults());
      m_app.Settings().wSendPort = *port;
      m_app.Profile().SaveSettings(m_app.Settings());
    } catch (...) {
      error = findhawk_log::FailureToError("FindhawkDLL", __LINE__);
    }
  }
  QApplication::restoreOverrideCursor();
  if (error != FHA_ERROR_NONE) ShowFindhawkError(this, error);
}

void CFindhawkDlg::accept() {
  const QString address = m_pAddress->text();
  if (!IsValidAddress(address)) return;
  try {
    m_strAddress = address.toStdU16String();
    m_app.Profile().SetSelected(m_strAddress);
  } catch (...) {
    // The choice could not be stored: say so and let the user try again or cancel.
    ShowFindhawkError(this, findhawk_log::FailureToError("FindhawkDLL", __LINE__));
    return;
  }
  m_bCancelled = false;
  QDialog::accept();
}

void CFindhawkDlg::reject() {
  m_bCancelled = true;
  QDialog::reject();
}
