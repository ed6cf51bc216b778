#pragma once

// Raised once when the simulator stops, so that delayed and held answers end at once.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace devicesim {

class StopSignal {
 public:
  void Raise() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }

  // Waits up to `duration`; true when the signal is (or becomes) raised.
  bool WaitFor(std::chrono::milliseconds duration) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, duration, [this] { return raised_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool raised_ = false;
};

}  // namespace devicesim
