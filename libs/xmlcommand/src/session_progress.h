#pragma once

// What a session records about the progress of its current request: the watchdog reads it for
// its time limits, the progress dialog for its bar. Each field is one 32-bit value written by the
// caller's thread and read by the watchdog's.
#include <atomic>
#include <cstdint>

namespace xwire {

// The WinINet status codes the time limits depend on.
inline constexpr std::uint32_t kStatusConnecting = 20;
inline constexpr std::uint32_t kStatusSending = 30;
inline constexpr std::uint32_t kStatusReceiving = 40;

struct SessionProgress {
  std::atomic<std::uint32_t> lastActivity{0};  // millisecond tick
  std::atomic<std::uint32_t> lastStatus{0};
  std::atomic<std::uint32_t> uploadTotal{0};
  std::atomic<std::uint32_t> uploadDone{0};
  std::atomic<std::uint32_t> downloadTotal{0};
  std::atomic<std::uint32_t> downloadDone{0};
  std::atomic<std::int32_t> uploadPhase{1};

  // A status notification: the code, and now as the last activity; receiving ends the upload.
  void Notify(std::uint32_t status, std::uint32_t tick) {
    lastStatus = status;
    lastActivity = tick;
    if (status == kStatusReceiving) uploadPhase = 0;
  }
};

// The bar's position: the upload fills 0 to 50, the download 50 to 100.
inline int ProgressPercent(const SessionProgress& progress) {
  const auto part = [](std::uint32_t done, std::uint32_t total) -> std::uint64_t {
    return done == 0 || total == 0 ? 0 : std::uint64_t{done} * 50 / total;
  };
  const std::uint64_t percent = progress.uploadPhase ? part(progress.uploadDone, progress.uploadTotal)
                                                     : part(progress.downloadDone, progress.downloadTotal) + 50;
  return static_cast<int>(percent > 100 ? 100 : percent);
}

}  // namespace xwire
