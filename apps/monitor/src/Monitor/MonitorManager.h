#pragma once

// Holds one monitor per entry and follows the entry set: after every change notice it keeps the
// monitors whose entries exist (each rereads its entry), makes and starts one for every monitored
// entry that has none, and drops the rest. A dropped monitor is destroyed on the notification
// thread after the new list is in place, so its thread (and an event monitor's unsubscribe) has
// ended before the observers after this one run. A monitor, once made, stays while its entry
// exists, whatever its monitoring flag.
//
// Lock order: the observer lock, the list lock, the entry lock; Update, start and the destruction
// of dropped monitors run with neither the list lock nor the entry lock held.
#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::Monitor {

template <class T>
class MonitorManager : public MonitoredEntry::Observer {
 public:
  using MonitorPtr = boost::shared_ptr<T>;
  using MonitorList = std::vector<MonitorPtr>;

  // True for an entry with monitoring on that no monitor of `monitors` (sorted by id) serves.
  class Appended {
   public:
    explicit Appended(const MonitorList& monitors) : monitors_(monitors) {}
    bool operator()(const MonitoredEntry::Entry& entry) const {
      return entry.IsMonitoring() && !std::binary_search(monitors_.begin(), monitors_.end(), entry.GetID(), ById());
    }

   private:
    const MonitorList& monitors_;
  };

  MonitorManager() = default;
  MonitorManager(const MonitorManager&) = delete;
  MonitorManager& operator=(const MonitorManager&) = delete;
  ~MonitorManager() override = default;

  void OnEntriesChanged(MonitoredEntry::EntryManager& manager) override {
    MonitorList kept;
    MonitorList created;
    {
      std::lock_guard list(lock_);
      MonitoredEntry::EntryLock entries(manager);
      const auto& all = manager.GetEntryDB().GetEntryList();
      const auto existing = [&](const MonitorPtr& monitor) {
        return std::binary_search(all.begin(), all.end(), monitor->GetID(), ById());
      };
      std::copy_if(monitors_.begin(), monitors_.end(), std::back_inserter(kept), existing);
      const Appended appended(kept);
      for (const MonitoredEntry::EntryPtr& entry : all)
        if (appended(*entry)) created.push_back(CreateMonitor(entry->GetID(), manager));
    }
    for (const MonitorPtr& monitor : kept) monitor->Update();
    for (const MonitorPtr& monitor : created) monitor->start();
    MonitorList merged;
    std::merge(kept.begin(), kept.end(), created.begin(), created.end(), std::back_inserter(merged), ById());
    {
      std::lock_guard list(lock_);
      monitors_.swap(merged);
    }
    // `merged` now holds the old list: dropped monitors stop as it goes, outside every lock.
  }

  // Calls `function` with every monitor in id order, holding the list lock throughout.
  template <class Function>
  void ForEach(Function&& function) {
    std::lock_guard list(lock_);
    for (const MonitorPtr& monitor : monitors_) function(MonitorPtr(monitor));
  }

 protected:
  virtual MonitorPtr CreateMonitor(const ID& id, MonitoredEntry::EntryManager& manager) = 0;

 private:
  // Orders monitors and entries by id, in any mix.
  struct ById {
    static const ID& Key(const MonitorPtr& monitor) { return monitor->GetID(); }
    static const ID& Key(const MonitoredEntry::EntryPtr& entry) { return entry->GetID(); }
    static const ID& Key(const ID& id) { return id; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return Key(a) < Key(b);
    }
  };

  MonitorList monitors_;
  std::mutex lock_;
};

}  // namespace Watchpost::Monitor
