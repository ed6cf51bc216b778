#pragma once

// The two monitor managers: event monitors, which also take the event signals and hand them to
// the monitors they may concern (each wakes when the signal concerns its entry), and machine monitors.
#include "MachineEvent/DetectedEvent.h"
#include "Monitor/EventMonitor.h"
#include "Monitor/EventSignal.h"
#include "Monitor/MachineMonitor.h"
#include "Monitor/MonitorManager.h"
#include "Monitor/Signal.h"

namespace Watchpost::Monitor {

class EventMonitorManager : public MonitorManager<EventMonitor>, public EventSignalObserver {
 public:
  explicit EventMonitorManager(MachineEvent::DetectedEventQueue& queue) : queue_(queue) {}

  // A device's signal goes to the monitors its sender may concern, any other signal to all.
  void OnSignal(const Signal& signal) override {
    const auto pass = [&](const MonitorPtr& monitor) { monitor->OnSignal(signal); };
    if (const auto* event = dynamic_cast<const EventSignal*>(&signal))
      ForEachFrom(event->GetSender(), pass);
    else
      ForEach(pass);
  }

 protected:
  MonitorPtr CreateMonitor(const ID& id, MonitoredEntry::EntryManager& manager) override {
    return boost::make_shared<EventMonitor>(id, manager, queue_);
  }

 private:
  MachineEvent::DetectedEventQueue& queue_;
};

class MachineMonitorManager : public MonitorManager<MachineMonitor> {
 protected:
  MonitorPtr CreateMonitor(const ID& id, MonitoredEntry::EntryManager& manager) override {
    return boost::make_shared<MachineMonitor>(manager, id);
  }
};

}  // namespace Watchpost::Monitor
