/*
 * Waits for events on one descriptor until a fixed deadline, returning the events, 0 on timeout or
 * -1 on error.
 */
#include "platform/poll_until.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace platform {

int PollUntil(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  pollfd entry{fd, events, 0};
  for (;;) {
    // Recomputed after each interrupted wait. Rounding up turns 0.4 ms into 1, so poll does not
    // give up early; a past deadline becomes 0, which still polls once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int ready =
        ::poll(&entry, 1, static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 0x7FFFFFFF)));
    if (ready > 0) return entry.revents;
    if (ready == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

}  // namespace platform
