/*
 * Builds the trace log's lines and appends them to the file while the log is on. Examine decides
 * whether it is on, and the writing methods test that flag before formatting anything. All output
 * goes through Write, which hands over each entry as one block. Time stamps count from a base
 * shared by all threads, guarded by its own mutex.
 */
#include "trace_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace xwire {

// Does not switch the log on or off by itself: the flag changes at the next Examine.
void TraceLog::SetPath(const std::filesystem::path& path) { path_ = path; }

void TraceLog::Examine() { on_ = !path_.empty() && platform::SwitchOnExistingLog(path_, kTraceLogLimit); }

void TraceLog::RestartClock() {
  std::lock_guard lock(clockMutex_);
  clockBase_ = clock_.Now();
  clockStarted_ = true;
}

std::string TraceLog::Stamp() {
  std::chrono::steady_clock::time_point base;
  {
    std::lock_guard lock(clockMutex_);
    // Without an earlier RestartClock the first stamp starts the clock, and so reads about zero.
    if (!clockStarted_) {
      clockBase_ = clock_.Now();
      clockStarted_ = true;
    }
    base = clockBase_;
  }
  // Whole milliseconds shown as seconds: 1234 ms gives "[1.234] ".
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - base).count();
  return Format("[%5.3f] ", static_cast<double>(elapsed) / 1000.0);
}

void TraceLog::Write(std::string_view bytes, int lineEnds) {
  if (!IsOn()) return;
  std::string text(bytes);
  // Line ends join the text before the single append, so another writer cannot get between them.
  for (int i = 0; i < lineEnds; ++i) text += "\r\n";
  platform::AppendToLog(path_, text);
}

void TraceLog::Line(std::string_view text) { Write(text, 1); }

void TraceLog::StampedLine(std::string_view text) {
  // Tested here as well as in Write, so that a log that is off neither starts the clock nor builds
  // the string.
  if (!IsOn()) return;
  Write(Stamp() + std::string(text), 1);
}

void TraceLog::Banner(std::string_view name) {
  if (!IsOn()) return;
  const std::time_t now = std::chrono::system_clock::to_time_t(clock_.WallNow());
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  std::strftime(date, sizeof date, " %Y/%m/%d %H:%M:%S ", &local);
  Write("\r\n" + Stamp() + " ========== " + date + std::string(name) + " ========== ", 1);
}

void TraceLog::Error(std::string_view module, int place, std::string_view kind, int number, std::string_view message) {
  if (!IsOn()) return;
  // A string_view need not end in NUL, hence "%.*s" with an explicit length, which printf expects
  // as an int.
  std::string text = Format("%.*s(%d) : %.*s Error(%d)\r\n", static_cast<int>(module.size()), module.data(), place,
                            static_cast<int>(kind.size()), kind.data(), number);
  if (!message.empty()) text += "Message: " + std::string(message) + "\r\n";
  Write(text);
}

void TraceLog::SystemError(std::string_view module, int place, unsigned code, std::string_view message) {
  if (!IsOn() || code == 0) return;
  std::string text =
      Format("%.*s(%d) : System Error(%u)\r\n", static_cast<int>(module.size()), module.data(), place, code);
  if (!message.empty()) text += "Message: " + std::string(message) + "\r\n";
  Write(text);
}

void TraceLog::ProcessError(std::string_view module, int place, std::string_view message) {
  if (!IsOn()) return;
  std::string text = Format("%.*s(%d) : Process Error\r\n", static_cast<int>(module.size()), module.data(), place);
  if (!message.empty()) text += "Message: " + std::string(message) + "\r\n";
  Write(text);
}

}  // namespace xwire
