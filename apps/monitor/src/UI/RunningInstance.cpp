/*
 * Sends one-word requests to the running instance's main frame, and gains the application lock by
 * asking its holder to close.
 */
#include "UI/RunningInstance.h"

#include <optional>
#include <string>

namespace Watchpost {
namespace {

constexpr int kCloseAttempts = 3;
constexpr std::chrono::milliseconds kClosePause{300};

}  // namespace

bool FindMainFrame() {
  const std::optional<std::string> answer = platform::SendToInstance(kMainFrameChannelName, kFindRequest);
  return answer && *answer == kFoundAnswer;
}

void ActivateRunningInstance() { platform::SendToInstance(kMainFrameChannelName, kActivateRequest); }

bool CloseRunningInstance(platform::NamedLock& lock, platform::Clock& clock) {
  for (int attempt = 0; attempt < kCloseAttempts; ++attempt) {
    // The lock is tried before each request, so a free lock closes nobody. A "closed" answer means
    // it was released, so the next try follows without a pause.
    if (lock.TryAcquire()) return true;
    const std::optional<std::string> answer =
        platform::SendToInstance(kMainFrameChannelName, kCloseRequest, kCloseAnswerWait);
    if (!answer || *answer != kClosedAnswer) clock.SleepFor(kClosePause);
  }
  return false;
}

}  // namespace Watchpost
