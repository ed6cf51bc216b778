/*
 * Holds what the main frame publishes to the process: two manager pointers in atomics and one
 * callback behind a mutex. The managers are not owned, so the publisher must withdraw them with
 * nullptr before destroying them.
 */
#include "UI/Shell.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "platform/gui_thread.h"

namespace Watchpost::UI::Shell {
namespace {

std::atomic<MonitoredEntry::EntryManager*> g_entryManager{nullptr};
std::atomic<Monitor::EventMonitorManager*> g_eventMonitorManager{nullptr};

std::mutex& OpenerMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<void()>& Opener() {
  // Allocated once and not deleted, so it outlasts the destruction of other static objects at
  // exit.
  static auto* opener = new std::function<void()>();
  return *opener;
}

}  // namespace

void SetEntryManager(MonitoredEntry::EntryManager* manager) { g_entryManager = manager; }
MonitoredEntry::EntryManager* GetEntryManager() { return g_entryManager; }

MonitoredEntry::EntryManager& RequireEntryManager() {
  // One read serves both the null check and the returned reference.
  MonitoredEntry::EntryManager* manager = g_entryManager;
  if (manager == nullptr) throw std::logic_error("no entry manager published");
  return *manager;
}

void SetEventMonitorManager(Monitor::EventMonitorManager* manager) { g_eventMonitorManager = manager; }
Monitor::EventMonitorManager* GetEventMonitorManager() { return g_eventMonitorManager; }

void SetEventLogViewerOpener(std::function<void()> opener) {
  const std::lock_guard lock(OpenerMutex());
  Opener() = std::move(opener);
}

bool RequestEventLogViewer() {
  std::function<void()> opener;
  {
    const std::lock_guard lock(OpenerMutex());
    // Copied so that posting happens without the mutex held.
    opener = Opener();
  }
  if (!opener) return false;
  return platform::gui::PostToGuiThread(std::move(opener));
}

}  // namespace Watchpost::UI::Shell
