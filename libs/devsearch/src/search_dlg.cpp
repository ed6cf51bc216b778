/*
 * Runs the search on a worker thread while a frameless modal dialog shows its progress. exec()
 * fills the controls, starts the worker and the timer, and then enters the modal loop. The timer
 * ticks on the GUI thread: it moves the bar while workerRunning_ is set, and afterwards joins the
 * worker and accepts the dialog. The lambda of the worker hands back only result_ and that flag.
 */
#include "search_dlg.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "findhawk_app.h"
#include "findhawk_log.h"
#include "findhawk_strings.h"
#include "platform/dialog_units.h"

using namespace findhawk::resources;

namespace {
constexpr int kTimerInterval = 200;  // ms
}

CSearchDlg::CSearchDlg(CFindhawkDLLApp& app, QWidget* parent, platform::Clock* tickClock)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      app_(app),
      tickClock_(tickClock ? *tickClock : app.Clock()),
      label_(new QLabel(this)),
      progressBar_(new QProgressBar(this)),
      timer_(new QTimer(this)) {
  setObjectName("CSearchDlg");
  label_->setObjectName("6019");
  progressBar_->setObjectName("6018");
  progressBar_->setTextVisible(false);
  setFixedSize(platform::gui::DialogUnitRect(*this, 0, 0, 191, 50).size());
  platform::gui::PlaceByDialogUnits(*progressBar_, 12, 30, 168, 12);
  platform::gui::PlaceByDialogUnits(*label_, 18, 12, 156, 8);
  // No title bar, but a raised frame: over the Device Search dialog it reads as a window of its own.
  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
  frame->setGeometry(rect());
  frame->lower();
  timer_->setInterval(kTimerInterval);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

CSearchDlg::~CSearchDlg() {
  // Destroying a thread that is still joinable would terminate the process; the join may wait for
  // the agent.
  if (worker_.joinable()) worker_.join();
}

int CSearchDlg::exec() {
  OnInitDialog();
  return QDialog::exec();
}

void CSearchDlg::OnInitDialog() {
  if (searchPort_ == 0) searchPort_ = app_.Settings().SendPort;
  if (timeout_ == 0) timeout_ = app_.Settings().ReceiveTimeout;
  label_->setText(QString::fromStdU16String(FindhawkText(IDS_SEARCHING)));
  startTick_ = GetTickCount(tickClock_);
  // One step is a tenth of a second: a time-out of 4 gives 0 to 40, and 1500 ms elapsed gives 15.
  progressBar_->setRange(0, timeout_ * 10);
  progressBar_->setValue(0);
  // Set before the thread starts; set later, it could overwrite the clearing by a quick worker,
  // and the dialog would never close.
  workerRunning_ = true;
  worker_ = std::thread([this, port = searchPort_, timeout = timeout_] {
    try {
      result_ = app_.RunSearchAgent(port, timeout);
    } catch (...) {
      result_ = findhawk_log::FailureToError("FindhawkDLL", __LINE__);
    }
    workerRunning_ = false;
  });
  timer_->start();
}

void CSearchDlg::OnTimer() {
  if (workerRunning_) {
    // The bar stays full while an agent runs past its time-out.
    const DWORD elapsed = GetTickCount(tickClock_) - startTick_;
    progressBar_->setValue(static_cast<int>(std::min<DWORD>(elapsed / 100, static_cast<DWORD>(timeout_ * 10))));
    return;
  }
  timer_->stop();
  if (worker_.joinable()) worker_.join();
  accept();
}

void CSearchDlg::reject() {
  // Cancel, Escape and the close box do nothing while the agent runs.
  if (workerRunning_) return;
  QDialog::reject();
}
