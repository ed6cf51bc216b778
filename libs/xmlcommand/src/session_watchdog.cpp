#include "session_watchdog.h"

#include "session_dialog.h"

namespace xwire {
namespace {

// About a second at the usual poll of 100 ms.
constexpr int kPollsBeforeParking = 10;

}  // namespace

SessionWatchdog::SessionWatchdog(std::shared_ptr<ConnectionState> state, std::chrono::milliseconds poll)
    : state_(std::move(state)), poll_(poll) {}

SessionWatchdog::~SessionWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (alive_) *alive_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SessionWatchdog::Watch(const DialogSettings& dialog) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (watching_) return;
    watching_ = true;
    watchStart_ = state_->clock.Now();
    dialog_ = dialog;
    alive_ = std::make_shared<std::atomic<bool>>(true);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    wake = parked_;
  }
  if (wake) wake_.notify_all();
}

bool SessionWatchdog::Watching() const {
  std::lock_guard lock(mutex_);
  return watching_;
}

void SessionWatchdog::EndWatch() {
  std::lock_guard lock(mutex_);
  watching_ = false;
  if (alive_) *alive_ = false;
}

void SessionWatchdog::Loop() {
  platform::Clock& clock = state_->clock;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Between watches: a few polls, then parked until the next watch wakes it.
    for (int poll = 0; poll < kPollsBeforeParking && !stopping_ && !watching_; ++poll)
      wake_.wait_for(lock, poll_, [this] { return stopping_; });
    parked_ = true;
    wake_.wait(lock, [this] { return stopping_ || watching_; });
    parked_ = false;
    if (stopping_) break;
    // One watch: from the send that started it to the session's end or its time-out.
    const DialogSettings dialog = dialog_;
    const std::shared_ptr<std::atomic<bool>> alive = alive_;
    const auto deadline = watchStart_ + std::chrono::milliseconds(dialog.delayMs);
    bool dialogAsked = false;
    while (watching_ && !stopping_ && alive == alive_) {
      lock.unlock();
      const bool stop = CheckSessionTime(*state_);
      if (!stop && dialog.delayMs != 0 && !dialogAsked && clock.Now() >= deadline) {
        // Without a GUI thread the session simply goes on without the dialog.
        ShowSessionDialog(state_, dialog, alive);
        dialogAsked = true;
      }
      lock.lock();
      if (stop) {
        if (alive == alive_) watching_ = false;
        *alive = false;
        break;
      }
      wake_.wait_for(lock, poll_, [&] { return stopping_ || !watching_ || alive != alive_; });
    }
  }
}

}  // namespace xwire
