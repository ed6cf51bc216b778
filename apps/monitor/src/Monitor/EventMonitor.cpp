#include "Monitor/EventMonitor.h"

#include <chrono>
#include <optional>
#include <vector>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "HTTP/Errors.h"
#include "IS/InformationServer.h"
#include "Monitor/EntryWriter.h"
#include "Monitor/Subscriber.h"

namespace Watchpost::Monitor {

using MachineEvent::DetectedEventPtr;
using MonitoredEntry::Distinction;

struct EventMonitor::Pimpl {
  Pimpl(const ID& id, MonitoredEntry::EntryManager& manager, MachineEvent::DetectedEventQueue& queue)
      : manager(manager), queue(queue), id(id), subscriber(manager, id) {}

  MonitoredEntry::EntryManager& manager;
  MachineEvent::DetectedEventQueue& queue;
  const ID id;
  std::unique_ptr<RSS::RSSFeed> fetchedFeed;
  std::vector<DetectedEventPtr> pendingEvents;
  Subscriber subscriber;
  std::unique_ptr<RSS::RSSFeed> previousFeed;
  // The client of the last fetch and its device: fetches from the same device go through the same
  // client, whose connection keeps its HTTP stack and watchdog thread between requests (each
  // request still has a connection of its own). A failed fetch drops it, as the thread's end does.
  std::optional<IS::InformationServer> server;
  MonitoredEntry::MFP serverDevice;
  Distinction distinction;
  AppliedEntry applied;  // the entry the distinction was last brought up to date from
  std::chrono::milliseconds interval{0};
  bool started = false;
  bool paused = false;
  bool signalled = false;
  boost::condition_variable_any wake;
  boost::recursive_mutex lock;

  using Guard = boost::lock_guard<boost::recursive_mutex>;

  bool IsWakeRequested() const { return started && !paused && signalled; }

  void Initialize() {
    bool monitoring = false;
    Distinction current;
    std::chrono::milliseconds checkInterval{0};
    {
      MonitoredEntry::EntryLock entryLock(manager);
      const MonitoredEntry::Entry& entry = manager.GetEntryDB().GetEntry(id);
      monitoring = entry.IsMonitoring();
      current = Distinction(entry.GetProperty());
      checkInterval = std::chrono::milliseconds(entry.GetProperty().GetConfig().Interval);
      if (entry.GetLatestRSSFeed()) previousFeed = std::make_unique<RSS::RSSFeed>(*entry.GetLatestRSSFeed());
    }
    subscriber.start();
    Guard guard(lock);
    distinction = current;
    interval = checkInterval;
    started = true;
    paused = !monitoring;
    signalled = false;
  }

  void OnThreadExit() {
    const boost::this_thread::disable_interruption noInterruption;
    try {
      Guard guard(lock);
      subscriber.stop();
      started = false;
    } catch (...) {
    }
    server.reset();
  }

  IS::InformationServer& ServerFor(const MonitoredEntry::MFP& device) {
    if (!server || !(serverDevice == device)) {
      server.reset();
      server = IS::InformationServer::Create(device);
      serverDevice = device;
    }
    return *server;
  }

  void SetCommunicationError(bool error) {
    // Most fetches find the state as the last one left it: then there is nothing to store, and
    // no change notice to send round every observer.
    boost::this_thread::interruption_point();
    const std::shared_ptr<const MonitoredEntry::Entry> stored = SnapshotEntry(manager, id);
    if (!stored || stored->GetProperty().GetCommunicationError() == (error ? 1 : 0)) return;
    ChangeEntry(manager, id, [&](MonitoredEntry::Entry& entry) {
      MonitoredEntry::EntryProperty property = entry.GetProperty();
      property.SetCommunicationError(error ? 1 : 0);
      entry.SetProperty(property);
    });
  }

  void FetchRSSFeed() {
    Subscriber::ScopedRSSFeedURLLock urlLock(subscriber);
    const std::optional<std::u16string> url = subscriber.GetRSSFeedURL(urlLock);
    if (!url) return;
    MonitoredEntry::MFP device;
    MonitoredEntry::User user;
    {
      Guard guard(lock);
      device = distinction.GetMFP();
      user = distinction.GetUser();
    }
    try {
      IS::InformationServer& client = ServerFor(device);
      SetCommunicationError(false);
      fetchedFeed = IS::GetRSSFeed(client, user, *url);
    } catch (const boost::thread_interrupted&) {
      throw;
    } catch (const HTTP::Error&) {
      server.reset();  // a failed exchange may leave its session open: the client goes with it
      SetCommunicationError(true);
    } catch (...) {
      server.reset();
      SetCommunicationError(true);
      throw;
    }
  }

  void CollectDetectedEvents() {
    const RSS::ItemList& items = fetchedFeed->GetItemList();
    auto first = previousFeed ? RSS::FindNewItems(*previousFeed, *fetchedFeed) : items.begin();
    std::vector<DetectedEventPtr> events;
    for (auto item = first; item != items.end(); ++item) events.push_back(MachineEvent::MakeDetectedEvent(id, *item));
    pendingEvents = std::move(events);
  }

  void PublishDetectedEvents() {
    while (!pendingEvents.empty()) {
      queue.push(pendingEvents.front());
      pendingEvents.erase(pendingEvents.begin());
    }
    previousFeed = std::move(fetchedFeed);
    StoreLatestRSSFeed();
  }

  void StoreLatestRSSFeed() {
    MonitoredEntry::Transaction transaction(manager);
    if (!manager.GetEntryDB().Exists(id)) return;
    MonitoredEntry::EntryPtr entry = manager.GetEntryDB().GetEntryCopy(id);
    entry->SetLatestRSSFeed(RSS::KeptItems(*previousFeed));
    transaction.SetEntry(entry);
    transaction.Commit();
  }

  void Cycle() {
    if (!fetchedFeed) {
      // Cleared before the fetch: a signal that comes while it runs asks for the next one.
      {
        Guard guard(lock);
        signalled = false;
      }
      FetchRSSFeed();
    }
    if (fetchedFeed) {
      if (pendingEvents.empty()) CollectDetectedEvents();
      if (!pendingEvents.empty())
        PublishDetectedEvents();
      else
        fetchedFeed.reset();
    }
    boost::unique_lock<boost::recursive_mutex> guard(lock);
    const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::milliseconds(interval.count());
    wake.wait_until(guard, deadline, [&] { return IsWakeRequested(); });
  }
};

EventMonitor::EventMonitor(const ID& id, MonitoredEntry::EntryManager& manager, MachineEvent::DetectedEventQueue& queue)
    : pimpl_(boost::make_shared<Pimpl>(id, manager, queue)) {}

EventMonitor::~EventMonitor() {
  try {
    stop();
  } catch (...) {
  }
}

const ID& EventMonitor::GetID() const { return pimpl_->id; }

int EventMonitor::run() {
  struct ExitAction {
    boost::shared_ptr<Pimpl> pimpl;
    ~ExitAction() { pimpl->OnThreadExit(); }
  } exitAction{pimpl_};
  try {
    pimpl_->Initialize();
    for (;;) pimpl_->Cycle();
  } catch (const boost::thread_interrupted&) {
  }
  return 0;
}

bool EventMonitor::Update() {
  Pimpl& p = *pimpl_;
  const std::shared_ptr<const MonitoredEntry::Entry> entry = SnapshotEntry(p.manager, p.id);
  if (!entry) return false;
  const bool monitoring = entry->IsMonitoring();
  const MonitoredEntry::EntryProperty& current = entry->GetProperty();
  enum class Decision { kNone, kStart, kStop } decision = Decision::kNone;
  {
    Pimpl::Guard guard(p.lock);
    if (!p.started) return false;
    // Every change notice comes here for every monitor: an entry already applied holds the same
    // values, and of another one only what differs is copied.
    bool hostChanged = false;
    if (p.applied.Changed(entry)) {
      hostChanged = p.distinction.GetMFP().GetHost() != current.GetMFP().GetHost();
      if (!(p.distinction.GetMFP() == current.GetMFP())) p.distinction.SetMFP(current.GetMFP());
      if (!(p.distinction.GetUser() == current.GetUser())) p.distinction.SetUser(current.GetUser());
    }
    p.interval = std::chrono::milliseconds(current.GetConfig().Interval);
    if (hostChanged || (p.paused && monitoring)) {
      decision = Decision::kStart;
      p.paused = false;
      p.signalled = true;
    } else if (!p.paused && !monitoring) {
      decision = Decision::kStop;
      p.paused = true;
    }
  }
  // Without the monitor's lock: the subscriber's exit action needs the URL lock, which a fetch
  // may hold while it waits for the monitor's lock.
  if (decision == Decision::kStart) p.subscriber.start();
  if (decision == Decision::kStop) p.subscriber.stop();
  // Only a decision changes what the wait waits for, and only a started or stopped subscriber has
  // anything to get on with: without one, neither the yield nor the wake-up (which would make every
  // monitor's thread run just to wait again, at every change notice) does anything.
  if (decision != Decision::kNone) boost::this_thread::yield();
  p.subscriber.Update();
  if (decision != Decision::kNone) p.wake.notify_all();
  return true;
}

void EventMonitor::OnSignal(const Signal& signal) {
  {
    Pimpl::Guard guard(pimpl_->lock);
    if (!signal.IsFrom(pimpl_->distinction)) return;
    pimpl_->signalled = true;
  }
  pimpl_->wake.notify_all();
}

}  // namespace Watchpost::Monitor
