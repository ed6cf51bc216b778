/*
 * Appends stamped UTF-16 entries to a log file in the QLOG folder beside the program. InitLog has
 * to run first; it fixes the file name and switches logging on only if that folder exists, and
 * until then the writers return false. They test Enabled before formatting, then pass the finished
 * text to Write, which stamps, appends and trims the file. All of them share one LogState, whose
 * mutex is not recursive, so code holding it must not call another function here that locks.
 */
#include "telesend/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/module_log.h"
#include "platform/text.h"
#include "telesend/document.h"

namespace telesend {
namespace {

namespace fs = std::filesystem;

struct LogState {
  std::mutex mutex;  // entries of both threads, and the cut after an append
  bool enabled = false;
  fs::path folder;
  std::string module;
  fs::path file;
  // Borrowed, not owned: a clock given to InitLog must live until EndLog puts the system clock
  // back.
  platform::Clock* clock = &platform::SystemClock();
  std::string user;
};

LogState& State() {
  static LogState state;
  return state;
}

// Reads shared state, so the caller must hold the mutex. The milliseconds are padded to three
// digits: 45 shows as 045.
std::string Stamp(LogState& state) {
  const auto now = state.clock->WallNow();
  const std::tm t = platform::LocalTime(now);
  const int millis =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return platform::Format("%04d%02d%02d %02d:%02d:%02d:%03d[%s]> ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                          t.tm_hour, t.tm_min, t.tm_sec, millis, state.user.c_str());
}

bool Write(const std::string& message) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Tested again under the lock, because EndLog may have run since the caller asked Enabled.
  if (!state.enabled) return false;
  const std::u16string wide = platform::Utf8ToWide(LogEntryText(Stamp(state), message));
  const bool written = platform::AppendToLog(
      state.file, std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t)));
  // Done under the same lock as the append, so no entry of another thread gets between the two.
  platform::CutLogToTail(state.file, kLogCutAbove, kLogKeepLast);
  return written;
}

bool Enabled() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  return state.enabled;
}

}  // namespace

// Line ends become CR LF without doubling a CR already there: "a\nb\r\n" turns into "a\r\nb\r\n".
// The stamp stands once per entry, so further lines of a message have none.
std::string LogEntryText(std::string_view stamp, std::string_view message) {
  std::string text(stamp);
  text.reserve(stamp.size() + message.size() + 8);
  for (const char c : message) {
    if (c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
    text += c;
  }
  return text;
}

void InitLog(const fs::path& programFile, platform::Clock& clock) {
  LogState& state = State();
  {
    // The lock covers this block only. Enabled, Write and DeleteOldLogs below lock the same mutex
    // and would deadlock if it were still held.
    std::lock_guard lock(state.mutex);
    state.clock = &clock;
    state.folder = programFile.parent_path() / "QLOG";
    state.module = programFile.stem().string();
    if (state.module.empty()) state.module = "Non-Name";
    const std::tm today = platform::LocalTime(clock.WallNow());
    // The date is taken once, so a run that passes midnight goes on in the same file.
    state.file = state.folder / platform::Format("%s %04d%02d%02d.LOG", state.module.c_str(), today.tm_year + 1900,
                                                 today.tm_mon + 1, today.tm_mday);
    state.user = platform::WideToUtf8(ProcessUserName());
    if (state.user.empty()) state.user = "-none-";
    std::error_code ec;
    // symlink_status does not follow links, so a link named QLOG leaves logging off.
    state.enabled = fs::is_directory(fs::symlink_status(state.folder, ec)) && !ec;
  }
  if (!Enabled()) return;
  Write("-------------< Start Log Write >------------\n");
  DeleteOldLogs();
}

void EndLog() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.enabled = false;
  state.clock = &platform::SystemClock();
}

fs::path LogFile() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  return state.enabled ? state.file : fs::path();
}

// The result comes from counting all entries of the folder before and after the purge, and is true
// only if the number fell.
bool DeleteOldLogs() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.enabled) return false;
  std::size_t before = 0, after = 0;
  std::error_code ec;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(state.folder, ec)) ++before;
  platform::PurgeOldLogs(state.folder, state.module, state.file, state.clock->WallNow(), kLogPurgeAfterDays);
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(state.folder, ec)) ++after;
  return after < before;
}

bool WriteLog(const char* format, ...) {
  if (!Enabled()) return false;
  va_list args;
  va_start(args, format);
  std::string text = platform::FormatV(format, args);
  va_end(args);
  return Write(text);
}

bool WriteFuncLog(const char* function, const char* format, ...) {
  if (!Enabled()) return false;
  va_list args;
  va_start(args, format);
  std::string text = platform::FormatV(format, args);
  va_end(args);
  // The name is joined after formatting, so a percent sign in it is not read as a format.
  return Write(std::string(function) + " : " + text);
}

// End the message with a newline, or "file=" runs on in the same line. The function name appears
// under "module=".
bool WriteErrorLog(const char* file, int line, const char* function, const char* format, ...) {
  if (!Enabled()) return false;
  va_list args;
  va_start(args, format);
  std::string text = platform::FormatV(format, args);
  va_end(args);
  return Write(text + platform::Format("file=%s\nline=%d\nmodule=%s\n", file, line, function));
}

// Writes sixteen bytes per entry. For 20 bytes the second line has four hex pairs and twelve blank
// cells, which keeps the text column aligned. A null pointer logs the heading alone.
bool DumpLog(const void* data, std::size_t count) {
  if (!Enabled()) return false;
  bool written = WriteLog("%s->0x%08llX(%zu)\n", "送信データ",
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(data)), count);
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t offset = 0; bytes != nullptr && offset < count; offset += 16) {
    std::string hex, text;
    for (std::size_t i = 0; i < 16; ++i) {
      if (offset + i >= count) {
        hex += "   ";
        continue;
      }
      const unsigned char c = bytes[offset + i];
      hex += platform::Format("%02X ", c);
      text += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : ' ';
    }
    // WriteLog stands before && so that the remaining lines are still tried after one has failed.
    written = WriteLog("%s%s\n", hex.c_str(), text.c_str()) && written;
  }
  return written;
}

}  // namespace telesend
