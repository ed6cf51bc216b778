/*
 * Puts steady time, wall time and sleeping behind one interface, with a real clock and one moved
 * by hand. The manual clock guards both of its times with one mutex, so threads may share it.
 */
#include "platform/clock.h"

#include <thread>

namespace platform {

Clock::~Clock() = default;

namespace {
class RealClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
  std::chrono::system_clock::time_point WallNow() override { return std::chrono::system_clock::now(); }
  void SleepFor(Duration duration) override { std::this_thread::sleep_for(duration); }
};
}  // namespace

Clock& SystemClock() {
  static RealClock clock;
  return clock;
}

ManualClock::ManualClock() : now_(std::chrono::steady_clock::time_point{}), wall_(std::chrono::system_clock::now()) {}

std::chrono::steady_clock::time_point ManualClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

std::chrono::system_clock::time_point ManualClock::WallNow() {
  std::lock_guard lock(mutex_);
  return wall_;
}

// Returns at once: sleeping just moves the time forward.
void ManualClock::SleepFor(Duration duration) { Advance(duration); }

void ManualClock::Advance(Duration duration) {
  std::lock_guard lock(mutex_);
  // Both times move together; only SetWallTime shifts one against the other.
  now_ += duration;
  wall_ += duration;
}

void ManualClock::SetWallTime(std::chrono::system_clock::time_point wall) {
  std::lock_guard lock(mutex_);
  wall_ = wall;
}

DWORD GetTickCount(Clock& clock) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now().time_since_epoch());
  // Keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7 days. Compare
  // ticks by unsigned subtraction.
  return static_cast<DWORD>(static_cast<std::uint64_t>(ms.count()));
}

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace platform
