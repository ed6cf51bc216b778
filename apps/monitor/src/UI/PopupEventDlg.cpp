#include "UI/PopupEventDlg.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "System/ConfigSnapshot.h"
#include "UI/Utility.h"
#include "platform/gui_thread.h"

namespace Watchpost::UI {
namespace {

// How often a notice compares its clock with its erase time.
constexpr int kEraseCheckMs = 100;

std::atomic<std::int32_t>& PopupTimeout() {
  static std::atomic<std::int32_t> timeout{ConfigSnapshot::POPUP_EVENT_ERASE_INTERVAL_MS};
  return timeout;
}

}  // namespace

PopupEventDlg::PopupEventDlg(const MachineEvent::Event& event, QWidget* parent, platform::Clock& clock)
    : EventDlg(event, parent), clock_(clock) {
  setObjectName("PopupEventDlg");
  timer_.setInterval(kEraseCheckMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (clock_.Now() >= eraseAt_) reject();
  });
  // A notice answers once: no check after it has closed.
  connect(this, &QDialog::finished, &timer_, &QTimer::stop);
  setMouseTracking(true);
  installEventFilter(this);
}

std::int32_t PopupEventDlg::GetPopupTimeout() { return PopupTimeout(); }

void PopupEventDlg::Present() {
  setModal(true);
  OnInitDialog();
}

void PopupEventDlg::OnInitDialog() {
  EventDlg::OnInitDialog();
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // In the corner before it shows, so it never appears where the pointer happens to be; once
  // shown its frame is known and the corner is met exactly.
  MoveToWorkAreaCorner(*this);
  show();
  MoveToWorkAreaCorner(*this);
  pointerAtShow_ = QCursor::pos();
  PopupTimeout() = GetEraseTime();
  if (PopupTimeout() > 0) {
    eraseAt_ = clock_.Now() + std::chrono::milliseconds(PopupTimeout().load());
    timer_.start();
  }
}

bool PopupEventDlg::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::NonClientAreaMouseMove: {
      // Once the mouse has passed over it, the notice stays until the user closes it. A notice that
      // shows under a pointer that stays where it was has not been passed over.
      const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event);
      const QPoint at = pointer != nullptr ? pointer->globalPosition().toPoint() : QCursor::pos();
      if (PopupTimeout() > 0 && at != pointerAtShow_) timer_.stop();
      break;
    }
    default:
      break;
  }
  return EventDlg::eventFilter(watched, event);
}

struct PopupNoticePresenter::Pimpl {
  explicit Pimpl(platform::Clock& c) : clock(c) {}
  platform::Clock& clock;
  std::mutex mutex;
  std::condition_variable closed;
  QPointer<PopupEventDlg> current;
  std::optional<MachineEvent::NoticeResult> result;
  bool closeRequested = false;
};

PopupNoticePresenter::PopupNoticePresenter(platform::Clock& clock) : pimpl_(std::make_unique<Pimpl>(clock)) {}
PopupNoticePresenter::~PopupNoticePresenter() = default;

MachineEvent::NoticeResult PopupNoticePresenter::Show(const MachineEvent::Event& notice,
                                                      MonitoredEntry::EntryManager& manager, const ID& entryID,
                                                      const ID& eventID) {
  Pimpl& p = *pimpl_;
  {
    const std::lock_guard lock(p.mutex);
    p.result.reset();
  }
  // The notice lives on the GUI thread without a loop of its own there, so this thread waits
  // here and a stop on the GUI thread can close it while it waits for this thread.
  const bool shown = platform::gui::RunOnGuiThread([&] {
    auto* dialog = new PopupEventDlg(notice, nullptr, p.clock);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetEntry(&manager, entryID, eventID);
    QObject::connect(dialog, &QDialog::finished, dialog, [&p, dialog](int result) {
      const std::lock_guard lock(p.mutex);
      p.result = MachineEvent::NoticeResult{result, dialog->IsEventLogRequested()};
      p.current = nullptr;
      p.closed.notify_all();
    });
    try {
      dialog->Present();
    } catch (...) {
      const std::lock_guard lock(p.mutex);
      p.result = MachineEvent::NoticeResult{};
      delete dialog;
      return;
    }
    const std::lock_guard lock(p.mutex);
    p.current = dialog;
    if (p.closeRequested) {
      p.closeRequested = false;
      QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
  });
  std::unique_lock lock(p.mutex);
  if (!shown) return {};
  p.closed.wait(lock, [&] { return p.result.has_value(); });
  return *p.result;
}

void PopupNoticePresenter::Close() {
  const std::lock_guard lock(pimpl_->mutex);
  if (pimpl_->current != nullptr)
    QMetaObject::invokeMethod(pimpl_->current.data(), &QDialog::reject, Qt::QueuedConnection);
  else
    pimpl_->closeRequested = true;
}

PopupEventDlg* PopupNoticePresenter::Current() const {
  const std::lock_guard lock(pimpl_->mutex);
  return pimpl_->current.data();
}

}  // namespace Watchpost::UI
