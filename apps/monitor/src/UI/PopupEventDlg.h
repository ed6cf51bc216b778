#pragma once

// The notice of a newly detected event: the event details at the bottom-right corner of the work
// area, above other windows, closing by itself as Cancel after the entry's erase time (never for
// 0) unless the mouse passes over it (a notice that appears under the pointer waits for it to
// move); the erase time runs on the notice's clock from when the notice shows in its corner. PopupNoticePresenter
// shows one at a time for the popup event manager: on the GUI thread, modal, while the manager's
// thread waits for the answer.
#include <QPoint>
#include <QTimer>
#include <memory>

#include "MachineEvent/PopupEventManager.h"
#include "UI/EventDlg.h"
#include "platform/clock.h"

namespace Watchpost::UI {

class PopupEventDlg : public EventDlg {
 public:
  explicit PopupEventDlg(const MachineEvent::Event& event, QWidget* parent = nullptr,
                         platform::Clock& clock = platform::SystemClock());

  // Initializes and shows the notice as a modal window without a loop of its own; finished()
  // tells when it has closed.
  void Present();

  // The popup time-out every notice shares: the last notice's erase time.
  static std::int32_t GetPopupTimeout();

  // The erase time counts down: it has not run out and the mouse has not passed over the notice.
  bool IsTimerRunning() const { return timer_.isActive(); }

 protected:
  void OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  platform::Clock& clock_;
  std::chrono::steady_clock::time_point eraseAt_;
  // Where the pointer was when the notice appeared.
  QPoint pointerAtShow_;
  // Compares the clock with the erase time now and then.
  QTimer timer_;
};

class PopupNoticePresenter : public MachineEvent::NoticePresenter {
 public:
  // The notices' erase times run on `clock`.
  explicit PopupNoticePresenter(platform::Clock& clock = platform::SystemClock());
  ~PopupNoticePresenter() override;

  // Without a GUI thread no notice is shown and the answer is 0 (the event stays unread).
  MachineEvent::NoticeResult Show(const MachineEvent::Event& notice, MonitoredEntry::EntryManager& manager,
                                  const ID& entryID, const ID& eventID) override;
  // Closes the notice on screen as Cancel; with none on screen, the next one closes as it shows.
  void Close() override;

  // The notice on screen, or nullptr; for the GUI thread.
  PopupEventDlg* Current() const;

 private:
  struct Pimpl;
  std::unique_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::UI
