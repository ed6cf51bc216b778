/*
 * Log output is switched on by a folder on disk and stays on for the rest of the process. Line and
 * Dump both go through Start, which until it succeeds looks for the folder again and drops the
 * message; once it succeeds, the paths it put in the shared LogState are reused unchanged.
 * WriteLine then stamps each message, appends it as UTF-16 and trims the file when it has grown
 * too large.
 */
#include "debug_log.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/clock.h"
#include "platform/format.h"
#include "platform/module.h"
#include "platform/module_log.h"
#include "platform/text.h"

namespace pjlkit::debuglog {
namespace {

namespace fs = std::filesystem;

struct LogState {
  bool active = false;
  fs::path folder;
  std::string module;
  fs::path file;
};

LogState& State() {
  static LogState state;
  return state;
}

std::string UserName() {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives result 0 with a null `found`, so both are tested. The name
  // points into `buffer` and must be copied before returning.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return "----------";
  return std::string(found->pw_name).substr(0, 30);
}

// A line that cannot be written is dropped.
void Append(const fs::path& file, std::string_view utf8) {
  const std::u16string wide = platform::Utf8ToWide(utf8);
  platform::AppendToLog(file,
                        std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t)));
}

void WriteLine(std::string message) {
  LogState& state = State();
  const auto now = std::chrono::system_clock::now();
  const std::tm t = platform::LocalTime(now);
  const int millis =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  char stamp[64];
  // The bracket opened here is closed by LineText after the user name.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d %02d:%02d:%02d:%03d[", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, millis);
  Append(state.file, LineText(stamp, UserName(), std::move(message)));
  std::error_code ec;
  // On failure file_size returns the largest uintmax_t, which passes the size test, so `ec` must
  // be checked too, and only after the call.
  if (fs::file_size(state.file, ec) > kCutAbove && !ec) platform::CutLogToTail(state.file, kCutAbove, kKeepLast);
}

// Turns logging on once the folder exists; checked again at every call until then.
bool Start() {
  LogState& state = State();
  if (state.active) return true;
  const fs::path module = platform::CurrentModulePath();
  if (module.empty() || module.stem().empty()) return false;
  const fs::path folder = module.parent_path() / "QLOG";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return false;
  const fs::path program = platform::ModulePath(nullptr);
  const std::tm today = platform::LocalTime(std::chrono::system_clock::now());
  state.folder = folder;
  state.module = module.stem().string();
  state.file =
      folder / FileName(state.module, program.stem().string(), today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  state.active = true;
  // WriteLine appends to `state.file`, so the path must be set by now.
  WriteLine("Start LogOut - Call Module=" + program.string() + "\n");
  platform::PurgeOldLogs(folder, state.module, state.file, std::chrono::system_clock::now(), kPurgeAfterDays);
  return true;
}

}  // namespace

std::string FileName(std::string_view module, std::string_view program, int year, int month, int day) {
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
  return std::string(module) + " Call " + std::string(program) + " " + date + ".LOG";
}

void Line(const char* format, ...) {
  if (!Start()) return;
  va_list args;
  va_start(args, format);
  std::string text = platform::FormatV(format, args);
  va_end(args);
  WriteLine(std::move(text));
}

// With 20 bytes the second row has 4 cells and 12 blank ones, so its characters still start at
// column 48. Null data logs the title line alone.
void Dump(const char* title, const void* data, std::size_t count) {
  if (!Start()) return;
  WriteLine(std::string(title) + "(" + std::to_string(count) + ")\n");
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t offset = 0; bytes != nullptr && offset < count; offset += 16) {
    std::string hex, text;
    for (std::size_t i = 0; i < 16; ++i) {
      if (offset + i < count) {
        char cell[4];
        std::snprintf(cell, sizeof cell, "%02X ", bytes[offset + i]);
        hex += cell;
        const unsigned char c = bytes[offset + i];
        text += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : ' ';
      } else {
        hex += "   ";
      }
    }
    WriteLine(hex + text + "\n");
  }
}

// Does not call Start, so it stays empty until a first Line or Dump has turned logging on.
fs::path CurrentFile() { return State().active ? State().file : fs::path(); }

// For example, stamp "10:00:00:007[", user "ann" and message "done\n" give "10:00:00:007[ann] -
// done\r\n".
std::string LineText(std::string_view stamp, std::string_view user, std::string message) {
  if (!message.empty() && message.back() == '\n') {
    message.pop_back();
    message += "\r\n";
  }
  return std::string(stamp) + std::string(user) + "] - " + message;
}

}  // namespace pjlkit::debuglog
