#include "MachineEvent/DetectedEventManager.h"

#include <mutex>
#include <utility>
#include <vector>

#include <boost/thread/thread.hpp>

#include "platform/text.h"

namespace Watchpost::MachineEvent {

using MonitoredEntry::EntryManager;
using MonitoredEntry::Transaction;

DetectedEventPtr MakeDetectedEvent(const ID& entryID, const RSS::Item& item) {
  MonitoredEntry::OptionalText thumbNailURL, docID;
  if (!item.GetDescription().empty()) {
    thumbNailURL = platform::AnsiToWide(item.GetDescription());
    docID = platform::AnsiToWide(item.GetGuid());
  }
  return std::make_shared<const DetectedEvent>(DetectedEvent{
      entryID,
      MonitoredEntry::EventProperty(platform::AnsiToWide(item.GetCategory()), platform::AnsiToWide(item.GetTitle()),
                                    thumbNailURL, docID, RSS::EventTime(item.GetPub()))});
}

namespace {

// The event can no longer be logged: its entry is gone, or the entry logged an equal event.
class IsStaleEvent {
 public:
  explicit IsStaleEvent(EntryManager* manager) : manager_(manager) {}
  bool operator()(const DetectedEventPtr& event) const {
    const MonitoredEntry::EntryDB& table = manager_->GetEntryDB();
    if (!table.Exists(event->entryID)) return true;
    return !table.GetEntry(event->entryID).GetEventLogRef().IsNewEvent(event->property);
  }

 private:
  EntryManager* manager_;
};

}  // namespace

struct DetectedEventManager::Pimpl {
  EntryManager* entries;
  NotifiableEventManager* target = nullptr;
  DetectedEventQueue* queue;
  std::chrono::milliseconds batchWindow;
  DetectedEventPtr current;
  std::vector<DetectedEventPtr> pending;
  std::vector<std::pair<ID, ID>> notifications;
  std::mutex lock;

  // Logs the pending batch in one transaction and keeps the pairs of what it logged.
  void LogBatch() {
    std::vector<std::pair<ID, ID>> logged;
    {
      Transaction transaction(*entries);
      const IsStaleEvent stale(entries);
      for (const DetectedEventPtr& event : pending) {
        // Each event alone: one that cannot be compared or repeats one of this batch is dropped
        // without touching the others.
        try {
          if (stale(event)) continue;
          MonitoredEntry::EntryPtr entry = entries->GetEntryDB().GetEntryCopy(event->entryID);
          std::shared_ptr<MonitoredEntry::EventLog> log = entry->GetEventLog();
          const ID eventID = log->Append(event->property);
          entry->SetEventLog(log);
          transaction.SetEntry(entry);
          logged.emplace_back(event->entryID, eventID);
        } catch (const std::bad_alloc&) {
          throw;
        } catch (...) {
        }
      }
      pending.clear();
      transaction.Commit();
    }
    notifications = std::move(logged);
  }

  void NotifyTarget() {
    std::lock_guard guard(lock);
    if (target == nullptr) return;
    for (const auto& [entryID, eventID] : notifications) {
      try {
        target->Notify(entryID, eventID);
      } catch (...) {
      }
    }
  }
};

DetectedEventManager::DetectedEventManager(EntryManager& entries, DetectedEventQueue& queue,
                                           std::chrono::milliseconds batchWindow)
    : pimpl_(std::make_shared<Pimpl>()) {
  pimpl_->entries = &entries;
  pimpl_->queue = &queue;
  pimpl_->batchWindow = batchWindow;
}

DetectedEventManager::~DetectedEventManager() {
  try {
    stop();
  } catch (...) {
  }
}

void DetectedEventManager::Connect(NotifiableEventManager* target) {
  std::lock_guard guard(pimpl_->lock);
  pimpl_->target = target;
}

void DetectedEventManager::Disconnect() { Connect(nullptr); }

int DetectedEventManager::run() {
  Pimpl& p = *pimpl_;
  // Interrupted: what still comes is logged until a batch window stays empty.
  bool stopping = false;
  for (;;) {
    // Idle, the thread sleeps until the first event of a batch comes or a stop interrupts it:
    // only a started batch has a window to time.
    if (p.pending.empty() && !stopping) {
      try {
        p.queue->pop(p.current);
        p.pending.push_back(std::move(p.current));
      } catch (const bramble::sync_queue_disabled&) {
        return 0;
      } catch (const boost::thread_interrupted&) {
        stopping = true;
      }
    }
    const boost::this_thread::disable_interruption noInterruption;
    try {
      while (p.queue->pop(p.current, p.batchWindow)) p.pending.push_back(std::move(p.current));
    } catch (const bramble::sync_queue_disabled&) {
      return 0;
    }
    if (p.pending.empty()) return 0;
    // A batch that cannot be logged at all (out of memory) is retried with the next one.
    try {
      p.LogBatch();
      p.NotifyTarget();
    } catch (const std::bad_alloc&) {
    }
  }
}

}  // namespace Watchpost::MachineEvent
