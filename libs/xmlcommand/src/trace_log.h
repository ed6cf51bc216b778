#pragma once

// The library's trace log: a file beside the library named after it ("tavxwire.log"), switched on
// by the mere presence of the file and examined again at every command and connection creation.
// Each write opens, appends and closes the file, with other writers locked out meanwhile, so
// lines from several threads never mix within one write. A log over 10 MB is emptied when
// examined. Secrets never reach it: callers write "***" in their place.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/module_log.h"

namespace xwire {

inline constexpr std::uintmax_t kTraceLogLimit = platform::kModuleLogLimit;

class TraceLog {
 public:
  explicit TraceLog(platform::Clock& clock = platform::SystemClock()) : clock_(clock) {}

  // The file; an empty path keeps the log off.
  void SetPath(const std::filesystem::path& path);
  const std::filesystem::path& Path() const { return path_; }

  // On when the file exists and can be written; a file over the limit is emptied first.
  void Examine();
  bool IsOn() const { return on_.load(std::memory_order_relaxed); }

  // The stamps count from now on.
  void RestartClock();

  // Bytes as they are, then `lineEnds` CR LF pairs.
  void Write(std::string_view bytes, int lineEnds = 0);
  // A line ending in CR LF, with or without the "[%5.3f] " stamp.
  void Line(std::string_view text);
  void StampedLine(std::string_view text);
  // CR LF, stamp, " ========== ", the local date and time, the name, " ========== ", CR LF.
  void Banner(std::string_view name);

  // The error lines: "%s(%d) : %s Error(%d)" (kind: a codec function's name or the failure's
  // kind), "%s(%d) : System Error(%d)" (not for code 0) and "%s(%d) : Process Error", each
  // followed by "Message: " and the message when there is one.
  void Error(std::string_view module, int place, std::string_view kind, int number, std::string_view message);
  void SystemError(std::string_view module, int place, unsigned code, std::string_view message);
  void ProcessError(std::string_view module, int place, std::string_view message);

 private:
  std::string Stamp();

  platform::Clock& clock_;
  std::filesystem::path path_;
  std::atomic<bool> on_{false};
  std::mutex clockMutex_;
  bool clockStarted_ = false;
  std::chrono::steady_clock::time_point clockBase_{};
};

using platform::Format;

}  // namespace xwire
