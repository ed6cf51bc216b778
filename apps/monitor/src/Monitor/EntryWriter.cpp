/*
 * Gives single entries to their callers in three ways: a change made on a copy and committed, a
 * read under the entry lock, and shared ownership that outlives the lock.
 */
#include "Monitor/EntryWriter.h"

#include <boost/thread/thread.hpp>

namespace Watchpost::Monitor {

void ChangeEntry(MonitoredEntry::EntryManager& manager, const ID& id,
                 const std::function<void(MonitoredEntry::Entry&)>& change) {
  boost::this_thread::interruption_point();
  MonitoredEntry::Transaction transaction(manager);
  // An entry that is gone ends the call here, before `change` runs and without a commit.
  if (!manager.GetEntryDB().Exists(id)) return;
  MonitoredEntry::EntryPtr entry = manager.GetEntryDB().GetEntryCopy(id);
  change(*entry);
  transaction.SetEntry(entry);
  transaction.Commit();
}

bool ReadEntry(MonitoredEntry::EntryManager& manager, const ID& id,
               const std::function<void(const MonitoredEntry::Entry&)>& read) {
  MonitoredEntry::EntryLock lock(manager);
  if (!manager.GetEntryDB().Exists(id)) return false;
  // `read` gets a reference into the table, so it must not keep it past the call.
  read(manager.GetEntryDB().GetEntry(id));
  return true;
}

std::shared_ptr<const MonitoredEntry::Entry> SnapshotEntry(MonitoredEntry::EntryManager& manager, const ID& id) {
  MonitoredEntry::EntryLock lock(manager);
  return manager.GetEntryDB().GetEntryShared(id);
}

}  // namespace Watchpost::Monitor
