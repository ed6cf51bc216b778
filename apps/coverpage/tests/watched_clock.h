#pragma once

// A manual clock that counts how often it is read, so that a test can wait until the code that
// times a wait has looked at the time after the test moved it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace leafwright::testing {

class WatchedClock : public platform::Clock {
 public:
  std::chrono::steady_clock::time_point Now() override {
    const auto now = clock_.Now();
    {
      const std::lock_guard lock(mutex_);
      ++looks_;
    }
    looked_.notify_all();
    return now;
  }
  std::chrono::system_clock::time_point WallNow() override { return clock_.WallNow(); }
  void SleepFor(Duration duration) override { clock_.SleepFor(duration); }

  // Moves the time on, then waits (at most `bound`) until it was read three times: a loop that
  // reads it once a round has then seen the new time and acted on it. False when it was not.
  bool AdvanceAndWaitForLooks(Duration duration, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    const std::uint64_t before = looks_;
    clock_.Advance(duration);
    return looked_.wait_for(lock, bound, [&] { return looks_ >= before + 3; });
  }
  void Advance(Duration duration) { clock_.Advance(duration); }

 private:
  platform::ManualClock clock_;
  std::mutex mutex_;
  std::condition_variable looked_;
  std::uint64_t looks_ = 0;
};

}  // namespace leafwright::testing
