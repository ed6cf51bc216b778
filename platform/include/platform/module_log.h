#pragma once

// The suite's log switch: a module logs only when its log file already exists beside it (a user
// creates it to switch logging on), and a file that grew past the limit is emptied when the
// module starts using it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/export.h"

namespace platform {

inline constexpr std::uintmax_t kModuleLogLimit = 10u * 1024 * 1024;

// True when `path` is an existing regular file this process can write; then a file larger than
// `limit` bytes has been emptied (under the file's lock, so writers in other processes never see
// half of it). A file that cannot be emptied stays on, only longer.
PLATFORM_API bool SwitchOnExistingLog(const std::filesystem::path& path, std::uintmax_t limit = kModuleLogLimit);

// Appends `bytes` to the log file `path` (created with mode 0600 when it went missing meanwhile)
// under the file's lock, so that what one call writes never mixes with another thread's or
// process's. A log line is no event for the caller: the thread's last error and errno stay as
// they were, and a line that cannot be written is dropped (false).
PLATFORM_API bool AppendToLog(const std::filesystem::path& path, std::string_view bytes);

// Daily logs in a log folder (a module's "QLOG"): one file a day, cut to its newest part when it
// grows too large, purged when old.

// Cuts `file` to its last `keep` bytes when it is larger than `limit`: the tail is written to a
// sibling, which then replaces the file (keeping its mode); on any failure the file stays as it was.
PLATFORM_API void CutLogToTail(const std::filesystem::path& file, std::uintmax_t limit, std::uintmax_t keep);

// Deletes the files of `folder` whose names begin with `prefix` and end in ".LOG" (any case) and
// that were last written `days` or more calendar days before `today` (local time), except `current`.
PLATFORM_API void PurgeOldLogs(const std::filesystem::path& folder, std::string_view prefix,
                               const std::filesystem::path& current, std::chrono::system_clock::time_point today,
                               int days);

}  // namespace platform
