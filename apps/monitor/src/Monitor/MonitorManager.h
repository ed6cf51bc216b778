#pragma once

// Holds one monitor per entry and follows the entry set: after every change notice it keeps the
// monitors whose entries exist (each whose entry changed since it last read it rereads it), makes
// and starts one for every monitored entry that has none, and drops the rest. A dropped monitor is destroyed on the
// notification thread after the new list is in place, so its thread (and an event monitor's unsubscribe) has ended
// before the observers after this one run. A monitor, once made, stays while its entry exists, whatever its monitoring
// flag.
//
// Lock order: the observer lock, the list lock, the entry lock; Update, start and the destruction
// of dropped monitors run with neither the list lock nor the entry lock held.
#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Monitor/EntryWriter.h"
#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::Monitor {

template <class T>
class MonitorManager : public MonitoredEntry::Observer {
 public:
  using MonitorPtr = boost::shared_ptr<T>;
  using MonitorList = std::vector<MonitorPtr>;

  MonitorManager() = default;
  MonitorManager(const MonitorManager&) = delete;
  MonitorManager& operator=(const MonitorManager&) = delete;
  ~MonitorManager() override = default;

  void OnEntriesChanged(MonitoredEntry::EntryManager& manager) override {
    SlotList kept;
    SlotList created;
    std::vector<std::size_t> changed;  // in `kept`
    {
      std::lock_guard list(lock_);
      MonitoredEntry::EntryLock entries(manager);
      const auto& all = manager.GetEntryDB().GetEntryList();
      // Monitors and entries are both in id order: one walk pairs them. A monitor whose entry is
      // still the stored entry it last read has nothing to reread (a stored entry never changes),
      // so a notice costs a call only for the entries that changed.
      auto entry = all.begin();
      for (Slot& slot : slots_) {
        while (entry != all.end() && (*entry)->GetID() < slot.monitor->GetID()) {
          if ((*entry)->IsMonitoring()) created.push_back(Create(*entry, manager));
          ++entry;
        }
        if (entry == all.end() || slot.monitor->GetID() < (*entry)->GetID()) continue;  // entry gone
        if (slot.seen.Changed(*entry)) changed.push_back(kept.size());
        kept.push_back(slot);
        ++entry;
      }
      for (; entry != all.end(); ++entry)
        if ((*entry)->IsMonitoring()) created.push_back(Create(*entry, manager));
    }
    // A monitor that did not take its entry in is asked again at the next notice.
    for (const std::size_t index : changed)
      if (!kept[index].monitor->Update()) kept[index].seen.Forget();
    for (const Slot& slot : created) slot.monitor->start();
    SlotList merged;
    std::merge(kept.begin(), kept.end(), created.begin(), created.end(), std::back_inserter(merged),
               [](const Slot& a, const Slot& b) { return a.monitor->GetID() < b.monitor->GetID(); });
    {
      std::lock_guard list(lock_);
      slots_.swap(merged);
    }
    // `merged` now holds the old list: dropped monitors stop as it goes, outside every lock.
  }

  // Calls `function` with every monitor in id order, holding the list lock throughout.
  template <class Function>
  void ForEach(Function&& function) {
    std::lock_guard list(lock_);
    for (const Slot& slot : slots_) function(MonitorPtr(slot.monitor));
  }

 protected:
  virtual MonitorPtr CreateMonitor(const ID& id, MonitoredEntry::EntryManager& manager) = 0;

 private:
  // A monitor and the stored entry it was last told about.
  struct Slot {
    MonitorPtr monitor;
    AppliedEntry seen;
  };
  using SlotList = std::vector<Slot>;

  // A new monitor reads its entry itself as it starts.
  Slot Create(const MonitoredEntry::EntryPtr& entry, MonitoredEntry::EntryManager& manager) {
    Slot slot{CreateMonitor(entry->GetID(), manager), {}};
    slot.seen.Changed(entry);
    return slot;
  }

  SlotList slots_;
  std::mutex lock_;
};

}  // namespace Watchpost::Monitor
