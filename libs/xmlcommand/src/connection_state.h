#pragma once

// The part of a connection that its watchdog thread and its progress dialog share with it: the
// open session under the connection's lock, the error number, and the time limits. Held by
// shared pointer, so that a dialog that outlives its connection finds it closed, not freed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "internet_session.h"
#include "platform/clock.h"

namespace xwire {

struct ConnectionState {
  explicit ConnectionState(platform::Clock& clockSource) : clock(clockSource) {}

  platform::Clock& clock;
  std::mutex lock;                              // guards `session`
  std::unique_ptr<CInternetSessionEx> session;  // replaced and destroyed under the lock only
  std::atomic<int> error{0};

  std::atomic<std::uint32_t> connectTimeout{10000};
  std::atomic<std::uint32_t> connectRetries{0};
  std::atomic<std::uint32_t> sendTimeout{60000};
  std::atomic<std::uint32_t> receiveTimeout{60000};

  // The first error of an operation is the one kept.
  void RecordError(int number) {
    int none = 0;
    error.compare_exchange_strong(none, number);
  }
};

// The watchdog's check, holding the lock: true when the watchdog is to stop (no session, or the
// time limit of the last status passed, in which case the session is closed with 12002).
bool CheckSessionTime(ConnectionState& state);

// The Cancel of the progress dialog: closes the session with 12017. False when there is none.
bool CancelSession(ConnectionState& state);

// The progress bar's position for the open session; nothing without one.
std::optional<int> SessionPercent(ConnectionState& state);

}  // namespace xwire
