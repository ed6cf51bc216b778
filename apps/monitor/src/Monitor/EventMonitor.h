#pragma once

// Turns one entry's device feed into detected events. On its own thread it fetches the feed over
// the subscribed URL, pushes every item after the previous feed's last one onto the detected-event
// queue (waiting while it is full), stores the feed as the entry's LatestRSSFeed, and sleeps for
// the entry's check interval. A signal from the entry's device, a host change or monitoring
// switched on wakes it early; while monitoring is off it is paused: its subscriber is stopped,
// nothing is fetched and signals do not wake it.
//
// A signal that comes while a fetch runs is kept for the next cycle (at most one extra fetch).
// The monitor's lock is only ever taken after the subscriber's URL lock and before the entry lock,
// and never held while the subscriber is started or stopped from Update.
#include <memory>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "MachineEvent/DetectedEvent.h"
#include "Monitor/Signal.h"
#include "MonitoredEntry/EntryManager.h"
#include "bramble/thread/actor.h"
#include "bramble/thread/boost_thread_actor_impl.h"

namespace Watchpost::Monitor {

class EventMonitor : public bramble::actor<bramble::boost_thread_actor_impl> {
 public:
  EventMonitor(const ID& id, MonitoredEntry::EntryManager& manager, MachineEvent::DetectedEventQueue& queue);
  ~EventMonitor() override;
  EventMonitor(const EventMonitor&) = delete;
  EventMonitor& operator=(const EventMonitor&) = delete;

  const ID& GetID() const;
  // Rereads the entry after a change notice (on the entry manager's notification thread); false
  // when the entry is gone or the monitor's thread has not read it yet.
  bool Update();
  void OnSignal(const Signal& signal);

  bool operator<(const EventMonitor& other) const { return GetID() < other.GetID(); }

 protected:
  int run() override;

 private:
  struct Pimpl;
  boost::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::Monitor
