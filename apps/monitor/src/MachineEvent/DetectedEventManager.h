#pragma once

// Turns detected events into logged events. One thread collects what the queue brings into a
// batch, which closes once the queue stayed empty for the batch window (300 ms); the batch is
// logged in one transaction (one change notice for the observers), then the connected target is
// told each (entry id, event id) in logging order.
//
// Events whose entry is gone or whose property the entry already logged are dropped without a
// trace. An event that cannot be logged (its time does not compare with a logged one, or it
// repeats an event earlier in the same batch) is dropped alone; no failure ends the thread, since
// the producers wait on the full queue.
#include <chrono>
#include <memory>

#include "MachineEvent/DetectedEvent.h"
#include "MonitoredEntry/EntryManager.h"
#include "bramble/thread/actor.h"
#include "bramble/thread/boost_thread_actor_impl.h"

namespace Watchpost::MachineEvent {

class DetectedEventManager : public bramble::actor<bramble::boost_thread_actor_impl> {
 public:
  static constexpr std::chrono::milliseconds kBatchWindow{300};

  DetectedEventManager(MonitoredEntry::EntryManager& entries, DetectedEventQueue& queue,
                       std::chrono::milliseconds batchWindow = kBatchWindow);
  ~DetectedEventManager() override;

  // When Disconnect returns, no Notify of this manager runs and none will start.
  void Connect(NotifiableEventManager* target);
  void Disconnect();

 protected:
  int run() override;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::MachineEvent
