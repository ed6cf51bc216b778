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
    std::vector<std::size_t> changed;  // slots whose entry changed
    std::vector<std::size_t> dropped;  // slots whose entry is gone
    MonitorList updated;               // the monitors of `changed`
    SlotList created;
    {
      std::lock_guard list(lock_);
      MonitoredEntry::EntryLock entries(manager);
      const auto& all = manager.GetEntryDB().GetEntryList();
      // Monitors and entries are both in id order: one walk pairs them. A monitor whose entry is
      // still the stored entry it last read has nothing to reread (a stored entry never changes),
      // so a notice costs a call only for the entries that changed.
      auto entry = all.begin();
      for (std::size_t index = 0; index < slots_.size(); ++index) {
        Slot& slot = slots_[index];
        // The common case, the same stored entry as before, is told by its control block alone.
        if (entry != all.end() && slot.seen.Same(*entry)) {
          ++entry;
          continue;
        }
        while (entry != all.end() && (*entry)->GetID() < slot.id) {
          if ((*entry)->IsMonitoring()) created.push_back(Create(*entry, manager));
          ++entry;
        }
        if (entry == all.end() || slot.id < (*entry)->GetID()) {
          dropped.push_back(index);
          continue;
        }
        slot.seen.Changed(*entry);
        changed.push_back(index);
        updated.push_back(slot.monitor);
        ++entry;
      }
      for (; entry != all.end(); ++entry)
        if ((*entry)->IsMonitoring()) created.push_back(Create(*entry, manager));
    }
    std::vector<std::size_t> unread;  // slots whose monitor did not take its entry in
    for (std::size_t i = 0; i < updated.size(); ++i)
      if (!updated[i]->Update()) unread.push_back(changed[i]);
    for (const Slot& slot : created) slot.monitor->start();
    SlotList old;
    {
      // Only this thread changes the list, so the indices still hold.
      std::lock_guard list(lock_);
      for (const std::size_t index : unread) slots_[index].seen.Forget();  // asked again next time
      if (dropped.empty() && created.empty()) return;
      SlotList kept;
      std::size_t next = 0;
      for (std::size_t index = 0; index < slots_.size(); ++index) {
        if (next < dropped.size() && dropped[next] == index) {
          ++next;
          continue;
        }
        kept.push_back(slots_[index]);
      }
      SlotList merged;
      std::merge(kept.begin(), kept.end(), created.begin(), created.end(), std::back_inserter(merged),
                 [](const Slot& a, const Slot& b) { return a.id < b.id; });
      old.swap(slots_);
      slots_.swap(merged);
    }
    // `old` holds the dropped monitors' last references: they stop as it goes, outside every lock.
  }

  // Calls `function` with every monitor in id order, holding the list lock throughout (which keeps
  // each monitor alive: no copy of its pointer is made, since a signal asks every monitor).
  template <class Function>
  void ForEach(Function&& function) {
    std::lock_guard list(lock_);
    for (const Slot& slot : slots_) function(slot.monitor);
  }

 protected:
  virtual MonitorPtr CreateMonitor(const ID& id, MonitoredEntry::EntryManager& manager) = 0;

 private:
  // A monitor and the stored entry it was last told about.
  struct Slot {
    ID id;
    MonitorPtr monitor;
    AppliedEntry seen;
  };
  using SlotList = std::vector<Slot>;

  // A new monitor reads its entry itself as it starts.
  Slot Create(const MonitoredEntry::EntryPtr& entry, MonitoredEntry::EntryManager& manager) {
    Slot slot{entry->GetID(), CreateMonitor(entry->GetID(), manager), {}};
    slot.seen.Changed(entry);
    return slot;
  }

  SlotList slots_;
  std::mutex lock_;
};

}  // namespace Watchpost::Monitor
