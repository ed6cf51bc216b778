#pragma once

// The watchdog of a connection: while a session is used it checks the session's time limits every
// poll, and once the dialog delay has passed it asks the GUI thread to show the progress dialog
// (the checks go on here meanwhile, so a GUI thread that is busy never holds up a time-out).
// The thread is started by the first watch and parked between sessions, so that closing a
// session never waits for a thread to be scheduled; it ends with the connection. After a watch it
// goes on polling for a while before it parks: a session that follows soon (a program sends its
// commands one after another) is then picked up at the next poll, without waking the thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "connection_state.h"

namespace xwire {

struct DialogSettings {
  std::uint32_t delayMs = 0;  // 0: never
  std::string caption;
  std::string message;
  std::string cancelText;  // empty: no Cancel button
};

class SessionWatchdog {
 public:
  explicit SessionWatchdog(std::shared_ptr<ConnectionState> state,
                           std::chrono::milliseconds poll = std::chrono::milliseconds(100));
  ~SessionWatchdog();
  SessionWatchdog(const SessionWatchdog&) = delete;
  SessionWatchdog& operator=(const SessionWatchdog&) = delete;

  // Starts watching the open session, unless already watching.
  void Watch(const DialogSettings& dialog);
  // Whether it watches (it stops by itself when the session is gone or timed out).
  bool Watching() const;
  // Stops watching at once; the progress dialog closes at its next tick.
  void EndWatch();

 private:
  void Loop();

  std::shared_ptr<ConnectionState> state_;
  const std::chrono::milliseconds poll_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool watching_ = false;
  bool parked_ = false;  // waits for a watch without polling: a watch wakes it
  std::chrono::steady_clock::time_point watchStart_;
  DialogSettings dialog_;
  std::shared_ptr<std::atomic<bool>> alive_;  // this watch's, for its dialog
  std::thread thread_;
};

}  // namespace xwire
