/*
 * Keeps the table of entries sorted by id, changes it under one recursive lock and tells observers
 * about it from a worker thread. A Transaction takes the lock, saves the list of entry pointers
 * and then edits the live table. When its last copy ends, it either keeps the edits and queues a
 * notification or swaps the saved list back. This works because stored entries are replaced, not
 * edited, so the saved pointers still lead to the old contents. The worker holds the observer lock
 * for a whole pass, and observers then take the entry lock themselves.
 */
#include "MonitoredEntry/EntryManager.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "System/ConfigSnapshot.h"
#include "bramble/thread/actor_group.h"
#include "bramble/thread/sync_queue.h"
#include "bramble/thread/worker.h"

namespace Watchpost::MonitoredEntry {

// EntryDB

struct EntryDB::Pimpl {
  ID nextID{0};
  std::vector<EntryPtr> entries;
  // State at the start of the open transaction. There is one slot, so a second Save on the same
  // thread, which the recursive lock lets through, would overwrite what the first needs for its
  // rollback.
  ID savedNextID{0};
  std::vector<EntryPtr> savedEntries;

  // The list is kept in ascending id order (Append inserts in place, a loaded list is checked), so a
  // lookup is a binary search: every change notice looks up each entry a few times.
  std::vector<EntryPtr>::const_iterator Find(const ID& id) const {
    const auto found = std::lower_bound(entries.begin(), entries.end(), id,
                                        [](const EntryPtr& e, const ID& key) { return e->GetID() < key; });
    // The lower bound is the first id not below the key, so equality must still be tested: with
    // ids 2, 5 and 9, a search for 6 lands on 9 and yields end().
    return found != entries.end() && (*found)->GetID() == id ? found : entries.end();
  }
};

EntryDB::EntryDB() : pimpl_(std::make_shared<Pimpl>()) {}
EntryDB::~EntryDB() = default;

const Entry& EntryDB::GetEntry(const ID& id) const {
  const auto found = pimpl_->Find(id);
  if (found == pimpl_->entries.end()) BOOST_THROW_EXCEPTION(MissingEntry());
  return **found;
}

EntryPtr EntryDB::GetEntryCopy(const ID& id) const { return std::make_shared<Entry>(GetEntry(id)); }

std::shared_ptr<const Entry> EntryDB::GetEntryShared(const ID& id) const {
  const auto found = pimpl_->Find(id);
  return found == pimpl_->entries.end() ? nullptr : *found;
}

bool EntryDB::Exists(const ID& id) const { return pimpl_->Find(id) != pimpl_->entries.end(); }

std::shared_ptr<SearchResult> EntryDB::Search(const Predicate& predicate) const {
  auto result = std::make_shared<SearchResult>();
  for (const EntryPtr& entry : pimpl_->entries)
    if (predicate(*entry)) result->push_back(entry);
  return result;
}

int EntryDB::GetUnreadCount() const {
  int count = 0;
  // Reads each log in place; GetEventLog would make a deep copy of every history just to count.
  for (const EntryPtr& entry : pimpl_->entries) count += entry->GetEventLogRef().GetUnreadCount();
  return count;
}

void EntryDB::SetEntry(EntryPtr entry) {
  if (!entry || !entry->IsValid()) BOOST_THROW_EXCEPTION(InvalidEntry());
  const auto found = pimpl_->Find(entry->GetID());
  if (found == pimpl_->entries.end()) BOOST_THROW_EXCEPTION(MissingEntry());
  // Swaps the pointer in the slot and leaves the old object untouched, since the saved list and
  // holders of GetEntryShared may still refer to it. The id is unchanged, so the order holds.
  pimpl_->entries[found - pimpl_->entries.begin()] = std::move(entry);
}

// False at once in effect when `entry` is unmonitored. The entry with the same id is skipped, so
// an update does not clash with its own stored version.
bool EntryDB::HasMonitoredDuplicate(const Entry& entry) const {
  // A walk that makes no result list: every change of an entry asks this.
  const Conditions::Duplicate<Entry> duplicate(entry);
  return std::any_of(pimpl_->entries.begin(), pimpl_->entries.end(), [&](const EntryPtr& e) { return duplicate(*e); });
}

ID EntryDB::Append(const EntryProperty& property) {
  // The user check decrypts the password, so a codec failure can leave here as its own exception
  // instead of InvalidEntry.
  if (!property.GetMFP().IsValid() || !property.GetUser().IsValid() || !property.GetConfig().IsValid())
    BOOST_THROW_EXCEPTION(InvalidEntry());
  auto entry = std::make_shared<Entry>(pimpl_->nextID, property);
  // The insertion is done on a copy and swapped in, so an allocation failure leaves the table as
  // it was.
  std::vector<EntryPtr> copy = pimpl_->entries;
  // The new id is not always the largest: once NextID has wrapped from 2147483647 to 0, the entry
  // with id 0 belongs at the front.
  const auto place = std::upper_bound(copy.begin(), copy.end(), entry->GetID(),
                                      [](const ID& id, const EntryPtr& e) { return id < e->GetID(); });
  copy.insert(place, entry);
  pimpl_->entries.swap(copy);
  const std::int32_t next = pimpl_->nextID.GetValue() == INT32_MAX ? 0 : pimpl_->nextID.GetValue() + 1;
  const ID id = pimpl_->nextID;
  pimpl_->nextID = ID(next);
  return id;
}

bool EntryDB::Erase(const ID& id) {
  const auto found = pimpl_->Find(id);
  if (found == pimpl_->entries.end()) return false;
  pimpl_->entries.erase(found);
  return true;
}

const ID& EntryDB::GetNextID() const { return pimpl_->nextID; }
const std::vector<EntryPtr>& EntryDB::GetEntryList() const { return pimpl_->entries; }

void EntryDB::Restore(ID nextID, std::vector<EntryPtr> entries) {
  pimpl_->nextID = nextID;
  pimpl_->entries = std::move(entries);
}

void EntryDB::Save() {
  pimpl_->savedNextID = pimpl_->nextID;
  pimpl_->savedEntries = pimpl_->entries;
}

// Swapping allocates nothing, which suits the destructor that calls this. The abandoned state
// stays in the saved fields until the next Save.
void EntryDB::Rollback() {
  std::swap(pimpl_->nextID, pimpl_->savedNextID);
  pimpl_->entries.swap(pimpl_->savedEntries);
}

// EntryManager

namespace {
using NotifyQueue = bramble::sync_queue<std::function<void()>>;
}

struct EntryManager::Pimpl {
  EntryDB table;
  std::recursive_mutex entryLock;
  std::vector<Observer*> observers;
  std::mutex observerLock;
  std::shared_ptr<NotifyQueue> queue = std::make_shared<NotifyQueue>(1);
  bramble::actor_group workers;
  std::recursive_mutex serviceLock;
};

EntryManager::EntryManager() : pimpl_(std::make_unique<Pimpl>()) {
  std::lock_guard service(pimpl_->serviceLock);
  pimpl_->workers.add(std::make_shared<bramble::worker<NotifyQueue>>(pimpl_->queue));
  pimpl_->queue->enable();
  pimpl_->workers.start_all();
}

EntryManager::~EntryManager() {
  std::lock_guard service(pimpl_->serviceLock);
  try {
    pimpl_->workers.request_stop_all();
    pimpl_->queue->disable();
    pimpl_->workers.stop_all();
  } catch (...) {
  }
}

void EntryManager::Lock() { pimpl_->entryLock.lock(); }
void EntryManager::Unlock() { pimpl_->entryLock.unlock(); }
EntryDB& EntryManager::GetEntryDB() { return pimpl_->table; }
const EntryDB& EntryManager::GetEntryDB() const { return pimpl_->table; }

SearchResult EntryManager::Search(const Predicate& predicate) { return *pimpl_->table.Search(predicate); }
SearchResult EntryManager::Search() { return Search(&Conditions::All); }

// The observer lock is released before the request. The pass asked for here gives the new observer
// its first look at the table, and calls the others too.
bool EntryManager::AddObserver(Observer* observer) {
  {
    std::lock_guard lock(pimpl_->observerLock);
    if (std::find(pimpl_->observers.begin(), pimpl_->observers.end(), observer) != pimpl_->observers.end())
      return false;
    pimpl_->observers.push_back(observer);
  }
  RequestNotification();
  return true;
}

// The worker keeps the observer lock through a whole pass, so this waits for a running callback to
// finish before removing the pointer.
bool EntryManager::RemoveObserver(Observer* observer) {
  std::lock_guard lock(pimpl_->observerLock);
  const auto found = std::find(pimpl_->observers.begin(), pimpl_->observers.end(), observer);
  if (found == pimpl_->observers.end()) return false;
  pimpl_->observers.erase(found);
  return true;
}

// Lets no exception out, because the destructor of a committed transaction calls it.
void EntryManager::RequestNotification() {
  Pimpl* pimpl = pimpl_.get();
  try {
    std::lock_guard service(pimpl->serviceLock);
    pimpl->queue->try_push([this, pimpl] {
      std::lock_guard lock(pimpl->observerLock);
      for (Observer* observer : pimpl->observers) {
        // One observer's failure must not silence the others or end the worker.
        try {
          observer->OnEntriesChanged(*this);
        } catch (...) {
        }
      }
    });
  } catch (...) {
  }
}

// Transaction

struct Transaction::State {
  explicit State(EntryManager& m) : manager(m) {
    manager.Lock();
    try {
      manager.GetEntryDB().Save();
    } catch (...) {
      // A constructor that throws gets no destructor call, so the lock must be given back by hand.
      manager.Unlock();
      throw;
    }
  }
  ~State() {
    if (committed) {
      manager.Unlock();
      manager.RequestNotification();
    } else {
      // Rolled back before unlocking, so no other thread that takes the lock sees the abandoned
      // changes.
      manager.GetEntryDB().Rollback();
      manager.Unlock();
    }
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  EntryManager& manager;
  bool committed = false;
};

Transaction::Transaction(EntryManager& manager) : state_(std::make_shared<State>(manager)) {}

void Transaction::SetEntry(EntryPtr entry) {
  // A null entry skips this test and is refused by EntryDB::SetEntry as InvalidEntry.
  if (entry && state_->manager.GetEntryDB().HasMonitoredDuplicate(*entry)) BOOST_THROW_EXCEPTION(DuplicateEntry());
  state_->manager.GetEntryDB().SetEntry(std::move(entry));
}

ID Transaction::Append(const EntryProperty& property) {
  EntryDB& table = state_->manager.GetEntryDB();
  // A negative limit is raised to 0 first; cast directly, -1 would become a huge size and lift the
  // limit.
  if (table.GetEntryList().size() >= static_cast<std::size_t>(std::max(ConfigSnapshot::ENTRY_MAX, 0)))
    BOOST_THROW_EXCEPTION(OverLimitEntryCount());
  if (!table.Search(Conditions::Duplicate<EntryProperty>(property))->empty()) BOOST_THROW_EXCEPTION(DuplicateEntry());
  return table.Append(property);
}

SearchResult Transaction::Search(const Predicate& predicate) { return state_->manager.Search(predicate); }
bool Transaction::Erase(const ID& id) { return state_->manager.GetEntryDB().Erase(id); }
// Only sets the flag: the lock stays held, and the notification waits, until the last copy of the
// transaction ends.
void Transaction::Commit() { state_->committed = true; }

// WaitForEntryState

void WaitForEntryState(EntryManager& manager, const ID& id, platform::Clock& clock) {
  const std::int32_t limit = ConfigSnapshot::SUBSCRIBE_WAIT_LIMIT_MS;
  constexpr std::int32_t kPollMs = 200;
  // Counts nominal sleep time, not measured time: a limit of 1000 gives looks at 0, 200, 400, 600,
  // 800 and 1000.
  for (std::int64_t elapsed = 0; elapsed <= limit; elapsed += kPollMs) {
    {
      const EntryLock lock(manager);
      if (manager.GetEntryDB().GetEntry(id).GetProperty().GetSubscribeState() != 0) return;
    }
    clock.SleepFor(std::chrono::milliseconds(kPollMs));
  }
}

}  // namespace Watchpost::MonitoredEntry
