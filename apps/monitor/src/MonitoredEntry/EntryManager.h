#pragma once

// The one owner of the monitored entries. Every thread reads the table under the entry lock (one
// recursive lock) and changes it only inside a Transaction, which is committed or rolled back as a
// whole. Each commit asks the manager's worker thread to tell the observers; commits that come
// while a request waits fold into it, so a burst of commits costs one pass, and observers always
// read the latest state.
//
// Lock order: the observer lock before the entry lock. Never call AddObserver or RemoveObserver
// while holding the entry lock or from inside OnEntriesChanged.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "MonitoredEntry/Entry.h"
#include "platform/clock.h"

namespace Watchpost::MonitoredEntry {

class EntryManager;

class Observer {
 public:
  virtual ~Observer() = default;
  // On the manager's worker thread; takes the entry lock itself to read. An exception is
  // swallowed: the other observers and later passes still run.
  virtual void OnEntriesChanged(EntryManager& manager) = 0;
};

// The entries a predicate picks, in id order. Valid while the caller holds the entry lock.
using SearchResult = std::vector<EntryPtr>;

class EntryDB {
 public:
  EntryDB();
  ~EntryDB();
  EntryDB(const EntryDB&) = delete;
  EntryDB& operator=(const EntryDB&) = delete;

  // MissingEntry when there is none.
  const Entry& GetEntry(const ID& id) const;
  EntryPtr GetEntryCopy(const ID& id) const;
  // The stored entry itself, or null. An entry in the table is never changed in place, so this is
  // a snapshot that stays readable after the entry lock is released.
  std::shared_ptr<const Entry> GetEntryShared(const ID& id) const;
  bool Exists(const ID& id) const;
  std::shared_ptr<SearchResult> Search(const Predicate& predicate) const;
  int GetUnreadCount() const;

  // Inside an open transaction. SetEntry: InvalidEntry (tested first), MissingEntry.
  void SetEntry(EntryPtr entry);
  // InvalidEntry when the MFP, User or Config fails; else the new entry's id (NextID, which then
  // moves on and wraps to 0).
  ID Append(const EntryProperty& property);
  bool Erase(const ID& id);

  const ID& GetNextID() const;
  const std::vector<EntryPtr>& GetEntryList() const;
  // Replaces the whole table (the data file's loader; nothing is checked here, but lookups need the
  // entries in ascending id order, which the loader makes sure of).
  void Restore(ID nextID, std::vector<EntryPtr> entries);

 private:
  friend class Transaction;
  // Whether another monitored entry has the host of `entry`, itself monitored
  // (Conditions::Duplicate<Entry>).
  bool HasMonitoredDuplicate(const Entry& entry) const;
  void Save();
  void Rollback();

  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

class EntryManager {
 public:
  EntryManager();
  ~EntryManager();
  EntryManager(const EntryManager&) = delete;
  EntryManager& operator=(const EntryManager&) = delete;

  void Lock();
  void Unlock();
  EntryDB& GetEntryDB();
  const EntryDB& GetEntryDB() const;

  SearchResult Search(const Predicate& predicate);
  SearchResult Search();

  bool AddObserver(Observer* observer);
  // When it returns, no callback of `observer` runs and none will start.
  bool RemoveObserver(Observer* observer);

  // Internal: asks for a notification pass without waiting.
  void RequestNotification();

 private:
  struct Pimpl;
  std::unique_ptr<Pimpl> pimpl_;
};

// One level of the entry lock for a scope.
class EntryLock {
 public:
  explicit EntryLock(EntryManager& manager) : manager_(manager) { manager_.Lock(); }
  ~EntryLock() { manager_.Unlock(); }
  EntryLock(const EntryLock&) = delete;
  EntryLock& operator=(const EntryLock&) = delete;

 private:
  EntryManager& manager_;
};

// Holds the entry lock from construction until its last copy ends; committed changes stay and are
// announced, anything else is rolled back. One open transaction per thread.
class Transaction {
 public:
  explicit Transaction(EntryManager& manager);

  // DuplicateEntry when another monitored entry has its host; else EntryDB::SetEntry.
  void SetEntry(EntryPtr entry);
  // OverLimitEntryCount at ENTRY_MAX entries (tested first), DuplicateEntry when any entry has the
  // host; else EntryDB::Append.
  ID Append(const EntryProperty& property);
  SearchResult Search(const Predicate& predicate);
  bool Erase(const ID& id);
  void Commit();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Waits until the entry's SubscribeState is no longer 0, looking every 200 ms (the entry lock only
// held for each look), at most ConfigSnapshot::SUBSCRIBE_WAIT_LIMIT_MS. MissingEntry when the entry
// is gone.
void WaitForEntryState(EntryManager& manager, const ID& id, platform::Clock& clock = platform::SystemClock());

}  // namespace Watchpost::MonitoredEntry
