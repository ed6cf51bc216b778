#pragma once

// Shows one popup notice for each newly logged event, one at a time, oldest first, with a pause
// (1 s) after each. Pairs come from the detected-event manager through Notify; at most
// DETECTED_EVENT_QUEUE_SIZE wait, the oldest dropped first. A notice is shown only while its entry
// exists, has Notice on and still logs the event. IDOK marks the event read; opening the event
// log from a notice drops the notices still waiting. A stop closes the notice on screen.
//
// The notice itself is the shell's: a NoticePresenter shows it modally on the GUI thread and
// answers when it closed. The manager's thread is a Qt thread (Watchpost::AfxThreadActorImpl).
#include <chrono>
#include <memory>
#include <optional>

#include "MachineEvent/DetectedEvent.h"
#include "MonitoredEntry/EntryManager.h"
#include "System/AfxThreadActorImpl.h"
#include "bramble/thread/actor.h"
#include "platform/clock.h"

namespace Watchpost::MachineEvent {

inline constexpr int IDOK = 1;

// The value of one notice: deep copies of the entry's device and user and of the logged event.
struct Event {
  MonitoredEntry::MFP MFP;
  MonitoredEntry::User User;
  MonitoredEntry::Event event;
};

struct NoticeResult {
  int result = 0;               // IDOK when the user acknowledged the notice
  bool openedEventLog = false;  // the user opened the event log viewer from it
};

class NoticePresenter {
 public:
  virtual ~NoticePresenter() = default;
  // Shows the notice modally and returns when it has closed. Called on the popup thread.
  virtual NoticeResult Show(const Event& notice, MonitoredEntry::EntryManager& manager, const ID& entryID,
                            const ID& eventID) = 0;
  // Closes the notice on screen, if any, at once; one being opened closes as soon as it shows.
  // Called from the thread that stops the manager.
  virtual void Close() = 0;
};

class PopupEventManager : public NotifiableEventManager, public bramble::actor<AfxThreadActorImpl> {
 public:
  static constexpr std::chrono::milliseconds kPause{1000};

  PopupEventManager(MonitoredEntry::EntryManager& entries, NoticePresenter& presenter,
                    platform::Clock& clock = platform::SystemClock(), std::chrono::milliseconds pause = kPause);
  ~PopupEventManager() override;

  // Dropped after a stop request or before the first start.
  void Notify(const ID& entryID, const ID& eventID) override;

 protected:
  void on_start() override;
  void on_stop() override;
  int run() override;

 private:
  std::optional<Event> BuildNotice(const ID& entryID, const ID& eventID);
  void MarkRead(const ID& entryID, const ID& eventID);

  struct Pimpl;
  std::unique_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::MachineEvent
