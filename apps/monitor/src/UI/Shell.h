#pragma once

// What the main frame publishes to every window of the process: the entry manager it owns, the
// event monitor manager of its core, and the way to ask it to open the event log viewer. Tests
// publish their own.
#include <functional>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::Monitor {
class EventMonitorManager;
}

namespace Watchpost::UI::Shell {

void SetEntryManager(MonitoredEntry::EntryManager* manager);
// The published entry manager, or nullptr.
MonitoredEntry::EntryManager* GetEntryManager();
// The published entry manager; std::logic_error when none is published.
MonitoredEntry::EntryManager& RequireEntryManager();

void SetEventMonitorManager(Monitor::EventMonitorManager* manager);
// The published event monitor manager, or nullptr.
Monitor::EventMonitorManager* GetEventMonitorManager();

// The main frame's opener of the event log viewer (run on the GUI thread); empty removes it.
void SetEventLogViewerOpener(std::function<void()> opener);
// Asks the main frame to open the event log viewer, without waiting; false when no main frame
// listens or there is no GUI thread.
bool RequestEventLogViewer();

}  // namespace Watchpost::UI::Shell
