/*
 * Feeds logged events one by one to a modal presenter on a thread of its own. Notify queues id
 * pairs under the lock and wakes run, which takes the oldest, has BuildNotice copy what is shown
 * and, once acknowledged, has MarkRead store that through a transaction. The lock guards the
 * pending pairs and the stopping flag and is not held while a notice is on screen.
 */
#include "MachineEvent/PopupEventManager.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "System/ConfigSnapshot.h"

namespace Watchpost::MachineEvent {

using MonitoredEntry::EntryLock;
using MonitoredEntry::EntryManager;

struct PopupEventManager::Pimpl {
  EntryManager& entries;
  NoticePresenter& presenter;
  platform::Clock& clock;
  std::chrono::milliseconds pause;
  std::deque<std::pair<ID, ID>> pending;
  // True until on_start clears it, so Notify drops what comes before the first start.
  bool stopping = true;
  std::mutex lock;
  std::condition_variable wake;
};

PopupEventManager::PopupEventManager(EntryManager& entries, NoticePresenter& presenter, platform::Clock& clock,
                                     std::chrono::milliseconds pause)
    : pimpl_(new Pimpl{entries, presenter, clock, pause, {}, true, {}, {}}) {}

PopupEventManager::~PopupEventManager() {
  try {
    stop();
  } catch (...) {
  }
}

void PopupEventManager::Notify(const ID& entryID, const ID& eventID) {
  std::lock_guard guard(pimpl_->lock);
  if (pimpl_->stopping) return;
  pimpl_->pending.emplace_back(entryID, eventID);
  // With a limit of 2 and A, B waiting, adding C drops A and leaves B, C; a limit of 0, or a
  // negative setting, drops the pair just added.
  const auto limit = static_cast<std::size_t>(std::max(ConfigSnapshot::DETECTED_EVENT_QUEUE_SIZE, 0));
  while (pimpl_->pending.size() > limit) pimpl_->pending.pop_front();
  pimpl_->wake.notify_all();
}

void PopupEventManager::on_start() {
  std::lock_guard guard(pimpl_->lock);
  pimpl_->stopping = false;
}

void PopupEventManager::on_stop() {
  {
    std::lock_guard guard(pimpl_->lock);
    // Set before Close, so that run sees it once Show returns and neither pauses nor shows another
    // notice.
    pimpl_->stopping = true;
    pimpl_->wake.notify_all();
  }
  pimpl_->presenter.Close();
}

std::optional<Event> PopupEventManager::BuildNotice(const ID& entryID, const ID& eventID) {
  // The copies are made under this lock, which ends with the call, so an open notice does not hold
  // up work on the entries.
  const EntryLock guard(pimpl_->entries);
  const MonitoredEntry::EntryDB& table = pimpl_->entries.GetEntryDB();
  if (!table.Exists(entryID)) return std::nullopt;
  const MonitoredEntry::Entry& entry = table.GetEntry(entryID);
  const MonitoredEntry::EntryProperty& property = entry.GetProperty();
  if (!property.GetConfig().Notice || !entry.GetEventLogRef().Exists(eventID)) return std::nullopt;
  return Event{property.GetMFP(), property.GetUser(), entry.GetEventLogRef().GetEvent(eventID)};
}

void PopupEventManager::MarkRead(const ID& entryID, const ID& eventID) {
  MonitoredEntry::Transaction transaction(pimpl_->entries);
  const MonitoredEntry::EntryDB& table = pimpl_->entries.GetEntryDB();
  // The entry or event may have gone while the notice stood open, so both are looked up again;
  // returning here commits nothing.
  if (!table.Exists(entryID) || !table.GetEntry(entryID).GetEventLogRef().Exists(eventID)) return;
  MonitoredEntry::EntryPtr entry = table.GetEntryCopy(entryID);
  std::shared_ptr<MonitoredEntry::EventLog> log = entry->GetEventLog();
  MonitoredEntry::Event event = log->GetEvent(eventID);
  event.SetRead(true);
  log->SetEvent(event);
  entry->SetEventLog(log);
  transaction.SetEntry(entry);
  transaction.Commit();
}

int PopupEventManager::run() {
  Pimpl& p = *pimpl_;
  for (;;) {
    std::pair<ID, ID> next;
    {
      std::unique_lock guard(p.lock);
      p.wake.wait(guard, [&] { return p.stopping || !p.pending.empty(); });
      if (p.stopping) return 0;
      next = p.pending.front();
      p.pending.pop_front();
    }
    const std::optional<Event> notice = BuildNotice(next.first, next.second);
    if (!notice) continue;
    {
      std::lock_guard guard(p.lock);
      if (p.stopping) return 0;
    }
    const NoticeResult answer = p.presenter.Show(*notice, p.entries, next.first, next.second);
    if (answer.result == IDOK) {
      // An entry that no longer passes its checks keeps the event unread; the thread goes on.
      try {
        MarkRead(next.first, next.second);
      } catch (const MonitoredEntry::DBException&) {
      }
    } else if (answer.openedEventLog) {
      std::lock_guard guard(p.lock);
      // Reached only when the answer was not IDOK; pairs that arrived while the notice was open go
      // too.
      p.pending.clear();
    }
    {
      std::lock_guard guard(p.lock);
      if (p.stopping) return 0;
    }
    p.clock.SleepFor(p.pause);
  }
}

}  // namespace Watchpost::MachineEvent
