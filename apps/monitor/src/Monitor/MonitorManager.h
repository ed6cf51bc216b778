#pragma once

// Holds one monitor per entry and follows the entry set: after every change notice it keeps the
// monitors whose entries exist (each whose entry changed since it last read it rereads it), makes
// and starts one for every monitored entry that has none, and drops the rest. A dropped monitor is
// destroyed on the notification thread after the new list is in place, so its thread (and an event
// monitor's unsubscribe) has ended before the observers after this one run. A monitor, once made,
// stays while its entry exists, whatever its monitoring flag.
//
// Lock order: the observer lock, the list lock, the entry lock; Update, start and the destruction
// of dropped monitors run with neither the list lock nor the entry lock held.
#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Monitor/EntryWriter.h"
#include "Monitor/HostAddress.h"
#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::Monitor {

template <class T>
class MonitorManager : public MonitoredEntry::Observer {
 public:
  using MonitorPtr = boost::shared_ptr<T>;
  using MonitorList = std::vector<MonitorPtr>;
  using Address = boost::asio::ip::address;

  MonitorManager() = default;
  MonitorManager(const MonitorManager&) = delete;
  MonitorManager& operator=(const MonitorManager&) = delete;
  ~MonitorManager() override = default;

  void OnEntriesChanged(MonitoredEntry::EntryManager& manager) override {
    std::vector<std::pair<std::size_t, MonitorPtr>> changed;  // slots whose entry changed, with their monitors
    std::vector<std::size_t> dropped;                         // slots whose entry is gone
    SlotList created;
    bool reindex = false;  // a monitor's host address changed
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
        while (entry != all.end() && (*entry)->GetID() < slot.id) {
          if ((*entry)->IsMonitoring()) created.push_back(Create(*entry, manager));
          ++entry;
        }
        if (entry == all.end() || slot.id < (*entry)->GetID()) {
          dropped.push_back(index);
          continue;
        }
        // The common case, the same stored entry as before, is told by its control block alone.
        if (!slot.seen.Changed(*entry)) {
          ++entry;
          continue;
        }
        if (std::optional<Address> address = AddressOf(**entry); address != slot.address) {
          slot.address = std::move(address);
          reindex = true;
        }
        changed.emplace_back(index, slot.monitor);
        ++entry;
      }
      for (; entry != all.end(); ++entry)
        if ((*entry)->IsMonitoring()) created.push_back(Create(*entry, manager));
    }
    std::vector<std::size_t> unread;  // slots whose monitor did not take its entry in
    for (const auto& [index, monitor] : changed)
      if (!monitor->Update()) unread.push_back(index);
    for (const Slot& slot : created) slot.monitor->start();
    SlotList old;
    {
      // Only this thread changes the list, so the indices still hold.
      std::lock_guard list(lock_);
      for (const std::size_t index : unread) slots_[index].seen.Forget();  // asked again next time
      if (dropped.empty() && created.empty()) {
        if (reindex) Reindex();
        return;
      }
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
      Reindex();
    }
    // `old` holds the dropped monitors' last references: they stop as it goes, outside every lock.
  }

  // Calls `function` with every monitor in id order, holding the list lock throughout (which keeps
  // each monitor alive: no copy of its pointer is made).
  template <class Function>
  void ForEach(Function&& function) {
    std::lock_guard list(lock_);
    for (const Slot& slot : slots_) function(slot.monitor);
  }

  // As ForEach, for the monitors that a datagram from `sender` may concern: those whose entry's
  // host spells `sender` as a literal, and those whose host is a name (only a resolver can tell).
  template <class Function>
  void ForEachFrom(const Address& sender, Function&& function) {
    std::lock_guard list(lock_);
    const auto [first, last] = std::equal_range(literals_.begin(), literals_.end(), std::pair(sender, std::size_t{0}),
                                                [](const auto& a, const auto& b) { return a.first < b.first; });
    // Both lists are in slot order: merged, the calls keep the id order.
    auto literal = first;
    auto name = names_.begin();
    while (literal != last || name != names_.end()) {
      const bool takeName = literal == last || (name != names_.end() && *name < literal->second);
      function(slots_[takeName ? *name++ : (literal++)->second].monitor);
    }
  }

 protected:
  virtual MonitorPtr CreateMonitor(const ID& id, MonitoredEntry::EntryManager& manager) = 0;

 private:
  // A monitor, the stored entry it was last told about and the address its host spells (none for
  // a host name).
  struct Slot {
    ID id;
    MonitorPtr monitor;
    AppliedEntry seen;
    std::optional<Address> address;
  };
  using SlotList = std::vector<Slot>;

  static std::optional<Address> AddressOf(const MonitoredEntry::Entry& entry) {
    return HostAddress(entry.GetProperty().GetMFP().GetHost());
  }

  // A new monitor reads its entry itself as it starts.
  Slot Create(const MonitoredEntry::EntryPtr& entry, MonitoredEntry::EntryManager& manager) {
    Slot slot{entry->GetID(), CreateMonitor(entry->GetID(), manager), {}, AddressOf(*entry)};
    slot.seen.Changed(entry);
    return slot;
  }

  // Under the list lock: the host index of ForEachFrom, after the list or an address changed.
  void Reindex() {
    literals_.clear();
    names_.clear();
    for (std::size_t index = 0; index < slots_.size(); ++index) {
      if (slots_[index].address)
        literals_.emplace_back(*slots_[index].address, index);
      else
        names_.push_back(index);
    }
    std::sort(literals_.begin(), literals_.end());
  }

  SlotList slots_;
  std::vector<std::pair<Address, std::size_t>> literals_;  // by address, then slot
  std::vector<std::size_t> names_;                         // the slots of host names
  std::mutex lock_;
};

}  // namespace Watchpost::Monitor
