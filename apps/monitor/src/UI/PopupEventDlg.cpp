#include "UI/PopupEventDlg.h"

#include <QEvent>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "System/ConfigSnapshot.h"
#include "UI/Utility.h"
#include "platform/gui_thread.h"

namespace Watchpost::UI {
namespace {

std::atomic<std::int32_t>& PopupTimeout() {
  static std::atomic<std::int32_t> timeout{ConfigSnapshot::POPUP_EVENT_ERASE_INTERVAL_MS};
  return timeout;
}

}  // namespace

PopupEventDlg::PopupEventDlg(const MachineEvent::Event& event, QWidget* parent) : EventDlg(event, parent) {
  setObjectName("PopupEventDlg");
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &QDialog::reject);
  setMouseTracking(true);
  installEventFilter(this);
}

std::int32_t PopupEventDlg::GetPopupTimeout() { return PopupTimeout(); }

void PopupEventDlg::Present() {
  OnInitDialog();
  setModal(true);
  show();
  // The frame is known once the window is shown.
  MoveToWorkAreaCorner(*this);
}

void PopupEventDlg::OnInitDialog() {
  EventDlg::OnInitDialog();
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  PopupTimeout() = GetEraseTime();
  if (PopupTimeout() > 0) timer_.start(PopupTimeout().load());
}

bool PopupEventDlg::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::NonClientAreaMouseMove:
      // Once the mouse has passed over it, the notice stays until the user closes it.
      if (PopupTimeout() > 0) timer_.stop();
      break;
    default:
      break;
  }
  return EventDlg::eventFilter(watched, event);
}

struct PopupNoticePresenter::Pimpl {
  std::mutex mutex;
  std::condition_variable closed;
  QPointer<PopupEventDlg> current;
  std::optional<MachineEvent::NoticeResult> result;
  bool closeRequested = false;
};

PopupNoticePresenter::PopupNoticePresenter() : pimpl_(std::make_unique<Pimpl>()) {}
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
    auto* dialog = new PopupEventDlg(notice);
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
