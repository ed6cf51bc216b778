#pragma once

// A manual clock whose next pause first runs a hook on the pausing thread: for the popup event
// manager, something that happens once it is done with a notice.
#include <functional>
#include <utility>

#include "platform/clock.h"

namespace Watchpost::MachineEvent::testing {

class HookedClock : public platform::ManualClock {
 public:
  std::function<void()> onPause;
  void SleepFor(Duration duration) override {
    if (onPause) std::exchange(onPause, nullptr)();
    ManualClock::SleepFor(duration);
  }
};

}  // namespace Watchpost::MachineEvent::testing
