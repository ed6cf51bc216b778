#include "search_dlg.h"

#include <algorithm>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "findhawk_app.h"
#include "findhawk_log.h"
#include "findhawk_strings.h"
#include "platform/dialog_units.h"

namespace {
constexpr int kTimerInterval = 200;  // ms
}

CSearchDlg::CSearchDlg(CFindhawkDLLApp& app, QWidget* parent, platform::Clock* tickClock)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_app(app),
      m_tickClock(tickClock ? *tickClock : app.Clock()),
      m_pLabel(new QLabel(this)),
      m_pProgress(new QProgressBar(this)),
      m_pTimer(new QTimer(this)) {
  setObjectName("CSearchDlg");
  m_pLabel->setObjectName("IDC_SEARCHING");    // 6019
  m_pProgress->setObjectName("IDC_PROGRESS");  // 6018
  m_pProgress->setTextVisible(false);
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 191, 50).size());
  platform::gui::PlaceByDialogUnits(*m_pProgress, 12, 30, 168, 12);
  platform::gui::PlaceByDialogUnits(*m_pLabel, 18, 12, 156, 8);
  m_pTimer->setInterval(kTimerInterval);
  connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CSearchDlg::~CSearchDlg() {
  if (m_worker.joinable()) m_worker.join();
}

int CSearchDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CSearchDlg::OnInitDialog() {
  if (m_wSearchPort == 0) m_wSearchPort = m_app.Settings().wSendPort;
  if (m_nTimeout == 0) m_nTimeout = m_app.Settings().nReceiveTimeout;
  m_pLabel->setText(QString::fromStdU16String(FindhawkText(IDS_SEARCHING)));
  m_dwStartTick = GetTickCount(m_tickClock);
  m_pProgress->setRange(0, m_nTimeout * 10);
  m_pProgress->setValue(0);
  m_bWorkerRunning = true;
  m_worker = std::thread([this, port = m_wSearchPort, timeout = m_nTimeout] {
    try {
      m_nResult = m_app.RunSearchAgent(port, timeout);
    } catch (...) {
      m_nResult = findhawk_log::FailureToError("FindhawkDLL", __LINE__);
    }
    m_bWorkerRunning = false;
  });
  m_pTimer->start();
}

void CSearchDlg::OnTimer() {
  if (m_bWorkerRunning) {
    // The bar stays full while an agent runs past its time-out.
    const DWORD elapsed = GetTickCount(m_tickClock) - m_dwStartTick;
    m_pProgress->setValue(static_cast<int>(std::min<DWORD>(elapsed / 100, static_cast<DWORD>(m_nTimeout * 10))));
    return;
  }
  m_pTimer->stop();
  if (m_worker.joinable()) m_worker.join();
  accept();
}

void CSearchDlg::reject() {
  // Cancel, Escape and the close box do nothing while the agent runs.
  if (m_bWorkerRunning) return;
  QDialog::reject();
}
