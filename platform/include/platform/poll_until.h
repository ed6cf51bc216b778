#pragma once

// Waiting on a descriptor until a point in time, for code whose waits are bounded by a deadline
// of the real (steady) clock: network connections, where the peer's time is real time.
#include <chrono>

#include "platform/export.h"

namespace platform {

// Waits until `fd` is ready for `events` (poll's POLLIN, POLLOUT ...; 0 waits for an error or a
// hang-up only) or `deadline` has passed, going on after signals. The events seen, 0 at the
// deadline, -1 on failure with errno set.
PLATFORM_API int PollUntil(int fd, short events, std::chrono::steady_clock::time_point deadline);

}  // namespace platform
