#pragma once

// Changes one entry in a transaction of its own: takes a copy, lets `change` alter it, stores and
// commits. Nothing happens when the entry is gone. Starts with an interruption point, so a
// stopping monitor writes nothing more.
#include <functional>
#include <memory>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::Monitor {

void ChangeEntry(MonitoredEntry::EntryManager& manager, const ID& id,
                 const std::function<void(MonitoredEntry::Entry&)>& change);

// Under the entry lock: runs `read` on the entry when it exists; false when it is gone.
bool ReadEntry(MonitoredEntry::EntryManager& manager, const ID& id,
               const std::function<void(const MonitoredEntry::Entry&)>& read);

// Under the entry lock: the entry as it stands (null when it is gone), to read without the lock.
std::shared_ptr<const MonitoredEntry::Entry> SnapshotEntry(MonitoredEntry::EntryManager& manager, const ID& id);

// The stored entry that a monitor last took its copies from. A stored entry never changes, so
// while the table still holds the same one there is nothing to compare or copy again; the weak
// reference keeps its identity without keeping the entry.
class AppliedEntry {
 public:
  // True when `entry` is another entry than the one last applied; it then counts as applied.
  bool Changed(const std::shared_ptr<const MonitoredEntry::Entry>& entry) {
    if (!applied_.owner_before(entry) && !entry.owner_before(applied_)) return false;
    applied_ = entry;
    return true;
  }
  // The copies were taken from elsewhere: the next entry counts as changed.
  void Forget() { applied_.reset(); }

 private:
  std::weak_ptr<const MonitoredEntry::Entry> applied_;
};

}  // namespace Watchpost::Monitor
