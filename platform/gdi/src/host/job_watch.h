#pragma once

// Whether a DC's job was cancelled in the spooler, by this or another process: the spooler's
// store is asked at most once an interval of the DC's clock, the answer kept in between.
#include "platform/clock.h"
#include "platform/spooler_types.h"

namespace platform::gdi {

class JobWatch {
 public:
  static constexpr platform::Clock::Duration kInterval{250};
  explicit JobWatch(platform::Clock& clock) : clock_(clock) {}
  void Watch(HANDLE printer, DWORD job);
  void Stop() { job_ = 0; }
  bool Cancelled();

 private:
  platform::Clock& clock_;
  HANDLE printer_ = nullptr;
  DWORD job_ = 0;
  bool cancelled_ = false;
  bool checked_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace platform::gdi
