/*
 * Passes a feed URL from a background loop to the threads that fetch the feed. on_start and Update
 * store the device and user under parameterLock; run's thread copies them, asks the device for a
 * subscription and publishes the URL under urlLock, where GetRSSFeedURL picks it up. No function
 * here takes one of the two locks while it holds the other, so they need no order between them.
 * Pimpl carries all this state and is shared with the running thread, whose exit action still
 * needs it.
 */
#include "Monitor/Subscriber.h"

#include <chrono>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "HTTP/Errors.h"
#include "IS/Config.h"
#include "IS/InformationServer.h"
#include "Monitor/EntryWriter.h"
#include "System/ConfigSnapshot.h"

namespace Watchpost::Monitor {

using MonitoredEntry::MFP;
using MonitoredEntry::User;

struct Subscriber::Pimpl {
  Pimpl(MonitoredEntry::EntryManager& manager, const ID& id) : manager(manager), id(id) {}

  MonitoredEntry::EntryManager& manager;
  const ID id;
  MFP device;
  User user;
  AppliedEntry applied;  // the entry device and user were last compared with
  bool resubscribeRequested = false;
  std::optional<std::u16string> feedURL;
  // Tells "no answer yet" from "the answer is no URL", which an empty feedURL alone cannot;
  // guarded by urlLock.
  bool feedURLReady = false;
  boost::condition_variable wake;
  boost::condition_variable urlReady;
  boost::mutex urlLock;
  boost::mutex parameterLock;

  // The entry's device and user; false when the entry is gone.
  bool ReadEntry(MFP& mfp, User& owner) {
    return Monitor::ReadEntry(manager, id, [&](const MonitoredEntry::Entry& entry) {
      mfp = entry.GetProperty().GetMFP();
      owner = entry.GetProperty().GetUser();
    });
  }

  // The write leaves device and user as they were, so an Update that follows it finds them equal
  // and asks for no new subscription.
  void SetSubscribeState(std::int32_t state, bool error) {
    ChangeEntry(manager, id, [&](MonitoredEntry::Entry& entry) {
      MonitoredEntry::EntryProperty property = entry.GetProperty();
      property.SetSubscribeState(state);
      property.SetCommunicationError(error ? 1 : 0);
      entry.SetProperty(property);
    });
  }

  std::pair<MFP, User> Parameters() {
    boost::lock_guard<boost::mutex> guard(parameterLock);
    return {device, user};
  }

  void Subscribe() {
    auto [mfp, owner] = Parameters();
    {
      boost::lock_guard<boost::mutex> guard(parameterLock);
      resubscribeRequested = false;
    }
    boost::this_thread::interruption_point();
    try {
      IS::InformationServer server = IS::InformationServer::Create(mfp);
      {
        boost::unique_lock<boost::mutex> url(urlLock);
        // Locking a boost mutex is no interruption point, and a fetch may have held this one for
        // long: an interrupt that came meanwhile ends the loop before a request goes out.
        boost::this_thread::interruption_point();
        feedURL.reset();
        feedURL = IS::SubscribeToRSSFeed(server, owner);
        feedURLReady = true;
      }
      urlReady.notify_all();
    } catch (const boost::thread_interrupted&) {
      // Passed on untouched, so that catch (...) below does not record a stop as a communication
      // error.
      throw;
    } catch (const HTTP::Error&) {
      SetSubscribeState(2, true);
      return;
    } catch (...) {
      SetSubscribeState(2, true);
      throw;
    }
    SetSubscribeState(1, false);
  }

  std::chrono::milliseconds GetWaitDuration() {
    boost::lock_guard<boost::mutex> guard(urlLock);
    return std::chrono::milliseconds(feedURL ? ConfigSnapshot::SUBSCRIBE_INTERVAL_MS
                                             : ConfigSnapshot::RETRY_SUBSCRIBE_INTERVAL_MS);
  }

  void Unsubscribe() {
    // Called from ExitAction's destructor, where an escaping exception would end the program; the
    // outer handler also covers a SetSubscribeState that throws.
    try {
      {
        boost::lock_guard<boost::mutex> guard(urlLock);
        feedURL.reset();
      }
      auto [mfp, owner] = Parameters();
      try {
        IS::InformationServer server = IS::InformationServer::Create(mfp);
        server.UnsubscribeToRSSFeed(owner, IS::GetConfig()[IS::Config::UNSUBSCRIBE]);
      } catch (...) {
        SetSubscribeState(2, true);
        return;
      }
      SetSubscribeState(2, false);
    } catch (...) {
    }
  }

  // On every way out of the thread: fetches see the end at once, then the device is told.
  void OnThreadExit() {
    const boost::this_thread::disable_interruption noInterruption;
    {
      boost::lock_guard<boost::mutex> guard(urlLock);
      feedURL.reset();
      feedURLReady = true;
    }
    urlReady.notify_all();
    Unsubscribe();
  }
};

// Copies of a ScopedRSSFeedURLLock share one Held, so the URL lock is released with the last of
// them. The Pimpl is only referred to, not kept alive.
struct Subscriber::ScopedRSSFeedURLLock::Held {
  explicit Held(Pimpl& pimpl) : pimpl(pimpl), lock(pimpl.urlLock) {}
  Pimpl& pimpl;
  boost::unique_lock<boost::mutex> lock;
};

Subscriber::ScopedRSSFeedURLLock::ScopedRSSFeedURLLock(Subscriber& subscriber)
    : held_(std::make_shared<Held>(*subscriber.pimpl_)) {}

Subscriber::Subscriber(MonitoredEntry::EntryManager& manager, const ID& id)
    : pimpl_(boost::make_shared<Pimpl>(manager, id)) {}

Subscriber::~Subscriber() {
  try {
    stop();
  } catch (...) {
  }
}

void Subscriber::on_start() {
  MFP mfp;
  User owner;
  if (!pimpl_->ReadEntry(mfp, owner)) return;
  {
    boost::lock_guard<boost::mutex> guard(pimpl_->parameterLock);
    pimpl_->device = mfp;
    pimpl_->user = owner;
    pimpl_->applied.Forget();
    pimpl_->resubscribeRequested = false;
  }
  boost::lock_guard<boost::mutex> guard(pimpl_->urlLock);
  // Makes fetches wait for the new run's first answer instead of taking the "no URL" that
  // OnThreadExit left behind.
  pimpl_->feedURLReady = false;
}

int Subscriber::run() {
  struct ExitAction {
    boost::shared_ptr<Pimpl> pimpl;
    ~ExitAction() { pimpl->OnThreadExit(); }
  } exitAction{pimpl_};
  Pimpl& p = *pimpl_;
  try {
    for (;;) {
      p.Subscribe();
      const auto wait = p.GetWaitDuration();
      boost::unique_lock<boost::mutex> guard(p.parameterLock);
      // The predicate is tested before the first sleep, so a change that Update reports while the
      // subscribe request is under way ends this wait at once. The wait is also an interruption
      // point.
      p.wake.wait_for(guard, boost::chrono::milliseconds(wait.count()), [&] { return p.resubscribeRequested; });
    }
  } catch (const boost::thread_interrupted&) {
  }
  return 0;
}

void Subscriber::Update() {
  const std::shared_ptr<const MonitoredEntry::Entry> entry = SnapshotEntry(pimpl_->manager, pimpl_->id);
  if (!entry) return;
  const MFP& mfp = entry->GetProperty().GetMFP();
  const User& owner = entry->GetProperty().GetUser();
  {
    boost::lock_guard<boost::mutex> guard(pimpl_->parameterLock);
    // Changed comes first because it also notes the entry as seen; device and user are compared
    // only for an entry not seen before.
    if (!pimpl_->applied.Changed(entry) || (mfp == pimpl_->device && owner == pimpl_->user)) return;
    pimpl_->device = mfp;
    pimpl_->user = owner;
    pimpl_->resubscribeRequested = true;
  }
  pimpl_->wake.notify_all();
}

std::optional<std::u16string> Subscriber::GetRSSFeedURL(ScopedRSSFeedURLLock& lock) {
  Pimpl& p = lock.held_->pimpl;
  // Waiting gives the caller's URL lock up and takes it back before returning, so the caller still
  // holds it for the fetch itself.
  p.urlReady.wait(lock.held_->lock, [&] { return p.feedURLReady; });
  return p.feedURL;
}

}  // namespace Watchpost::Monitor
