/*
 * Loads and saves the entries and runs the managers between Start and Stop. Events pass from the
 * event monitors through one queue to the detected-event manager, which logs them and hands them
 * to the popups. LoadData belongs before SaveData, since it decides whether an empty list may be
 * written. Stop takes the chain apart with the consumer of the queue last.
 */
#include "Monitor/Core.h"

#include "System/ConfigSnapshot.h"

namespace Watchpost::Monitor {

struct Core::Managers {
  Managers(MonitoredEntry::EntryManager& entries, MachineEvent::NoticePresenter& presenter, const CoreOptions& options)
      : queue(static_cast<std::size_t>(ConfigSnapshot::DETECTED_EVENT_QUEUE_SIZE)),
        detected(entries, queue, options.batchWindow),
        events(queue),
        popups(entries, presenter, platform::SystemClock(), options.popupPause) {}

  // Declared first and so destroyed last, because detected keeps a pointer to it.
  MachineEvent::DetectedEventQueue queue;
  MachineEvent::DetectedEventManager detected;
  EventMonitorManager events;
  MachineMonitorManager machines;
  MachineEvent::PopupEventManager popups;
};

Core::Core(MachineEvent::NoticePresenter& presenter, CoreOptions options, EventSignalReceiver* receiver)
    : presenter_(presenter), options_(options), receiver_(receiver), holder_(Serializer::CreateEmpty()) {}

Core::~Core() = default;

namespace {

// A load, tried once more in the older settings layout when the first try says so.
bool LoadTwice(void (*load)(const Serializer::Holder&), const Serializer::Holder& holder) {
  // Cleared first, or a mark left by an earlier load would cause a needless second try.
  MonitoredEntry::LegacyConfigMarker = false;
  try {
    load(holder);
    return true;
  } catch (...) {
    if (!MonitoredEntry::LegacyConfigMarker) return false;
  }
  try {
    load(holder);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool LoadDataFile(const Serializer::Holder& holder) { return LoadTwice(&Serializer::Load, holder); }

bool LoadBackupFile(const Serializer::Holder& holder) { return LoadTwice(&Serializer::LoadBackup, holder); }

bool Core::LoadData() {
  if (LoadDataFile(holder_)) return true;
  // A loaded backup still gives false; only the flag tells it from a double failure.
  nothingLoaded_ = !LoadBackupFile(holder_);
  return false;
}

void Core::SaveData() {
  const MonitoredEntry::EntryLock lock(GetEntryManager());
  // After two failed loads an empty list would replace data that could not be read; once an entry
  // exists, saving goes ahead.
  if (nothingLoaded_ && GetEntryManager().GetEntryDB().GetEntryList().empty()) return;
  Serializer::Save(holder_);
}

void Core::Start(MonitoredEntry::Observer* frame) {
  MonitoredEntry::EntryManager& entries = GetEntryManager();
  managers_ = std::make_unique<Managers>(entries, presenter_, options_);
  frame_ = frame;
  if (frame_) entries.AddObserver(frame_);
  entries.AddObserver(&managers_->machines);
  entries.AddObserver(&managers_->events);
  managers_->detected.Connect(&managers_->popups);
  // A receiver that throws is passed over, and the managers below start without it.
  try {
    EventSignalReceiver& receiver = receiver_ ? *receiver_ : GetEventSignalReceiver();
    receiver.AddObserver(managers_->events);
    receiver.Start();
  } catch (...) {
  }
  // Started before detected, since Notify drops pairs until on_start has run.
  managers_->popups.start();
  managers_->detected.start();
}

void Core::Stop() {
  if (!managers_) return;
  MonitoredEntry::EntryManager& entries = GetEntryManager();
  managers_->popups.stop();
  managers_->detected.Disconnect();
  try {
    EventSignalReceiver& receiver = receiver_ ? *receiver_ : GetEventSignalReceiver();
    receiver.Stop();
    receiver.RemoveObserver(managers_->events);
  } catch (...) {
  }
  managers_->machines.ForEach([](const auto& monitor) { monitor->stop(); });
  entries.RemoveObserver(&managers_->machines);
  // A monitor may be waiting on the full queue, so detected must still be taking events out here.
  managers_->events.ForEach([](const auto& monitor) { monitor->stop(); });
  entries.RemoveObserver(&managers_->events);
  if (frame_) entries.RemoveObserver(frame_);
  // Events left in the queue are still logged, but frame_ and the popups no longer hear of them.
  managers_->detected.stop();
  managers_.reset();
}

MonitoredEntry::EntryManager& Core::GetEntryManager() { return **holder_; }

const Serializer::Holder& Core::GetHolder() const { return holder_; }

// Needs a started Core, as managers_ is null before Start and after Stop.
MachineEvent::DetectedEventQueue& Core::GetQueue() { return managers_->queue; }

EventMonitorManager* Core::GetEventMonitorManager() { return managers_ ? &managers_->events : nullptr; }

}  // namespace Watchpost::Monitor
