#pragma once

// Changes one entry in a transaction of its own: takes a copy, lets `change` alter it, stores and
// commits. Nothing happens when the entry is gone. Starts with an interruption point, so a
// stopping monitor writes nothing more.
#include <functional>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::Monitor {

void ChangeEntry(MonitoredEntry::EntryManager& manager, const ID& id,
                 const std::function<void(MonitoredEntry::Entry&)>& change);

// Under the entry lock: runs `read` on the entry when it exists; false when it is gone.
bool ReadEntry(MonitoredEntry::EntryManager& manager, const ID& id,
               const std::function<void(const MonitoredEntry::Entry&)>& read);

}  // namespace Watchpost::Monitor
