#pragma once

// A wake-up signal for the event monitors, and who receives the signals. A signal tells, for an
// entry's (device, user) pair, whether it concerns that entry; it is built on the sender's stack
// and handed on by reference, so nobody keeps it.
#include "MonitoredEntry/Entry.h"

namespace Watchpost::Monitor {

class Signal {
 public:
  virtual bool IsFrom(const MonitoredEntry::Distinction& distinction) const = 0;

 protected:
  ~Signal() = default;
};

class EventSignalObserver {
 public:
  virtual ~EventSignalObserver() = default;
  virtual void OnSignal(const Signal& signal) = 0;
};

}  // namespace Watchpost::Monitor
