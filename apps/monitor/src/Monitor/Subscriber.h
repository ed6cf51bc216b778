#pragma once

// Keeps one entry's subscription to its device's event feed: subscribes on its own thread with the
// entry's device and user, renews every SUBSCRIBE_INTERVAL_MS, retries a failure after
// RETRY_SUBSCRIBE_INTERVAL_MS, subscribes again at once when Update finds the device or user
// changed, and unsubscribes when the thread ends, however it ends. Every request's outcome goes
// into the entry as SubscribeState (1 subscribed, 2 not) and CommunicationError.
//
// A feed fetch holds the URL lock (ScopedRSSFeedURLLock) for its whole length, so it never
// overlaps a subscribe request; GetRSSFeedURL waits until the run has a settled answer: the URL of
// the last success, or none after a failure or the end of the thread. Whoever starts or stops the
// subscriber must not hold a lock that a fetch takes while it holds the URL lock.
#include <memory>
#include <optional>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "MonitoredEntry/EntryManager.h"
#include "bramble/thread/actor.h"
#include "bramble/thread/boost_thread_actor_impl.h"

namespace Watchpost::Monitor {

class Subscriber : public bramble::actor<bramble::boost_thread_actor_impl> {
 public:
  struct Pimpl;

  class ScopedRSSFeedURLLock {
   public:
    explicit ScopedRSSFeedURLLock(Subscriber& subscriber);

   private:
    friend class Subscriber;
    struct Held;
    std::shared_ptr<Held> held_;
  };

  Subscriber(MonitoredEntry::EntryManager& manager, const ID& id);
  ~Subscriber() override;
  Subscriber(const Subscriber&) = delete;
  Subscriber& operator=(const Subscriber&) = delete;

  void Update();
  std::optional<std::u16string> GetRSSFeedURL(ScopedRSSFeedURLLock& lock);

 protected:
  void on_start() override;
  int run() override;

 private:
  boost::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::Monitor
