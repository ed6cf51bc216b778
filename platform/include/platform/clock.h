#pragma once

// The source of time for code that waits, retries or times out. Components take a Clock& with
// SystemClock() as default; tests pass a ManualClock, whose sleeps return at once and move time.
#include <chrono>
#include <ctime>
#include <condition_variable>
#include <mutex>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

class PLATFORM_API Clock {
 public:
  using Duration = std::chrono::milliseconds;
  virtual ~Clock();
  // Monotonic time, for intervals and time-outs.
  virtual std::chrono::steady_clock::time_point Now() = 0;
  // Calendar time (UTC), for stamps and dates.
  virtual std::chrono::system_clock::time_point WallNow() = 0;
  virtual void SleepFor(Duration duration) = 0;
};

// The real clock.
PLATFORM_API Clock& SystemClock();

// A clock that only moves when told to or when someone sleeps on it. Thread-safe.
class PLATFORM_API ManualClock : public Clock {
 public:
  ManualClock();
  std::chrono::steady_clock::time_point Now() override;
  std::chrono::system_clock::time_point WallNow() override;
  void SleepFor(Duration duration) override;
  void Advance(Duration duration);
  void SetWallTime(std::chrono::system_clock::time_point wall);

 private:
  std::mutex mutex_;
  std::chrono::steady_clock::time_point now_;
  std::chrono::system_clock::time_point wall_;
};

// `when` in the local time zone (localtime_r).
PLATFORM_API std::tm LocalTime(std::chrono::system_clock::time_point when);

// Milliseconds since an arbitrary start, as GetTickCount counts them (wraps at 2^32).
PLATFORM_API DWORD GetTickCount(Clock& clock = SystemClock());

}  // namespace platform

// The Windows names, global as callers written against the Windows interfaces expect.
using platform::GetTickCount;
