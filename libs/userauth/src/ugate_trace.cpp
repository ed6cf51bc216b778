/*
 * Writes trace records through one shared state: whether tracing is on, and the path of the log.
 * TraceOpen must run first, since until it sets the flag each writer returns without doing
 * anything. Formatted records are built as UTF-8 and converted on the way out, while wide text is
 * converted directly, so both reach the file in the ANSI code page.
 */
#include "ugate_trace.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/error.h"
#include "platform/format.h"
#include "platform/module_log.h"
#include "platform/text.h"

namespace ugate {
namespace {

// The source named in failed-step records: the file of the export bodies.
constexpr const char* kSourceName = "UserAuthenticateDLL";

struct TraceState {
  bool on = false;
  std::filesystem::path path;
};

TraceState& State() {
  // Built on first use, so a trace call made before TraceOpen finds tracing off.
  static TraceState state;
  return state;
}

// Appending leaves the thread's last error as it was.
void WriteRaw(const std::string& bytes) {
  const TraceState& state = State();
  if (!state.on || bytes.empty()) return;
  platform::AppendToLog(state.path, bytes);  // a line that cannot be written is dropped
}

void WriteUtf8(std::string_view text) { WriteRaw(platform::WideToAnsi(platform::Utf8ToWide(text))); }

}  // namespace

std::string U8(std::u16string_view text) { return platform::WideToUtf8(text); }

void TraceOpen(const std::filesystem::path& logPath) {
  TraceState& state = State();
  state.path = logPath;
  state.on = platform::SwitchOnExistingLog(logPath);
  if (!state.on) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  // Goes through the normal writer, so the path and the flag must be set by now.
  TraceFormat("%s %s %s\r\n", "====================", stamp, "====================");
}

void TraceClose() {
  State().on = false;
  State().path.clear();
}

bool TraceOn() { return State().on; }

void TraceText(std::u16string_view text) {
  if (!State().on) return;
  WriteRaw(platform::WideToAnsi(text));
}

void TraceFormat(const char* format, ...) {
  if (!State().on) return;
  va_list args;
  va_start(args, format);
  const std::string text = platform::FormatV(format, args);
  va_end(args);
  WriteUtf8(text);
}

void TraceSourceError(std::string_view message, int line) {
  if (!State().on) return;
  // The view need not end in a NUL, so its length is passed as the precision.
  TraceFormat("%.*s\r\n%s(%d)\r\n", static_cast<int>(message.size()), message.data(), kSourceName, line);
}

void TraceLastError(DWORD code) { TraceFormat("GetLastError() = [x%x]\r\n", code); }

}  // namespace ugate
