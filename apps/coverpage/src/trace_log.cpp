/*
 * Writes formatted trace lines to a log file, following settings from the program and from the
 * registry. Configure, or the first trace without it, runs Setup, which completes the settings and
 * creates the lock. Trace then builds a line and, holding the lock, has Append write it to the
 * file that CurrentFile names. The lock takes its name from the log file, so it can be created
 * only once that name is settled.
 */
#include "leafwright/trace_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "platform/format.h"
#include "platform/module.h"
#include "platform/module_log.h"
#include "platform/program_store.h"
#include "platform/registry.h"
#include "platform/single_instance.h"

namespace leafwright {

namespace {

namespace fs = std::filesystem;

constexpr DWORD kMaxRegistryText = 260;
constexpr int kTraceLevel = 2;

// A folder value as the registry holds it: Windows separators, a trailing one.
fs::path FolderOf(const std::string& value) {
  // Both kinds of separator end up as '/': "C:\Logs\" becomes "C:/Logs/".
  std::string path = value;
  std::replace(path.begin(), path.end(), '\\', '/');
  return fs::path(path);
}

}  // namespace

TraceLog::TraceLog(fs::path programFile, platform::Clock& clock)
    : programFile_(std::move(programFile)), clock_(clock) {}

TraceLog::~TraceLog() = default;

TraceLog& TraceLog::Instance() {
  // Built on first use and kept until the program ends.
  static TraceLog log(platform::ModulePath(nullptr));
  return log;
}

// Empty file names leave the current ones in place, while the registry key is always replaced.
// Setup runs again on each call and makes a new lock for the name then in force.
void TraceLog::Configure(std::string_view registryKey, std::string_view logFileName, std::string_view xmlFileName) {
  settings_.registryKey = registryKey;
  if (!logFileName.empty()) settings_.logFileName = logFileName;
  if (!xmlFileName.empty()) settings_.xmlFileName = xmlFileName;
  settings_.readRegistry = true;
  Setup();
}

void TraceLog::ReadRegistry() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, settings_.registryKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  // Names set by the program win over the registry's.
  for (auto [name, field] :
       {std::pair{"LogFolder", &settings_.logFolder}, std::pair{"LogFileName", &settings_.logFileName},
        std::pair{"XMLFileName", &settings_.xmlFileName}}) {
    if (!field->empty()) continue;
    char text[kMaxRegistryText + 1] = {};
    // The size passed is one less than the buffer, so the text stays terminated even when the
    // registry value has no closing zero.
    DWORD type = 0, size = kMaxRegistryText;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
      *field = std::string(text, strnlen(text, std::min<DWORD>(size, kMaxRegistryText)));
  }
  for (auto [name, field] :
       {std::pair{"OutLevel", &settings_.outLevel}, std::pair{"ToLogFile", &settings_.toLogFile},
        std::pair{"ToDebugWnd", &settings_.toDebugWnd}, std::pair{"ToXML", &settings_.toXml},
        std::pair{"OutputTimeInfo", &settings_.outputTimeInfo}, std::pair{"UseDayFileName", &settings_.useDayFileName},
        std::pair{"DeleteFileSize", &settings_.deleteFileSize},
        std::pair{"AlwaysOpenFile", &settings_.alwaysOpenFile}}) {
    DWORD value = 0, type = 0, size = sizeof(value);
    // Unlike the names, these numbers replace what the program set. A value that is missing or of
    // another type or size leaves its field alone. One above 2147483647 turns negative, which
    // Setup corrects for the level and the size limit.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof(value))
      *field = static_cast<int>(value);
  }
  RegCloseKey(key);
}

void TraceLog::Setup() {
  if (settings_.readRegistry) ReadRegistry();
  // Tested after the registry was read, since that may have supplied a folder.
  defaultFolder_ = settings_.logFolder.empty();
  // The program's own name stands in for missing file names only when day file names are off.
  if (!settings_.useDayFileName) {
    const std::string stem = programFile_.stem().string();
    if (settings_.logFileName.empty()) settings_.logFileName = stem + ".log";
    if (settings_.xmlFileName.empty()) settings_.xmlFileName = stem + ".xml";
  }
  // A level outside 0 to 2 becomes 2, so -1 and 7 both turn tracing on. With no output chosen the
  // level drops to 0, and Trace returns at once.
  if (settings_.outLevel < 0 || settings_.outLevel > kTraceLevel) settings_.outLevel = kTraceLevel;
  if (settings_.deleteFileSize < 0) settings_.deleteFileSize = 0;
  if (!settings_.toLogFile && !settings_.toXml && !settings_.toDebugWnd) settings_.outLevel = 0;
  setUp_ = true;
  lock_ = std::make_unique<platform::NamedLock>(settings_.logFileName);
}

// Worked out again for each line, so a day file name changes with the date. An empty path means
// that there is no file to write.
fs::path TraceLog::CurrentFile() {
  if (!setUp_) Setup();
  if (!settings_.toLogFile) return {};
  std::string name = settings_.logFileName;
  if (settings_.useDayFileName) {
    const std::tm today = platform::LocalTime(clock_.WallNow());
    // The date goes before the name as eight digits: year, month, day.
    name = platform::Format("%04d%02d%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday) + name;
  }
  if (name.empty()) return {};
  // The program's own folder is written in its twin; a folder the user named is written as it is.
  if (defaultFolder_) return platform::ProgramStoreForWrite(programFile_.parent_path() / name);
  return FolderOf(settings_.logFolder) / name;
}

bool TraceLog::Append(const std::string& line) {
  fs::path file;
  try {
    file = CurrentFile();
  } catch (const std::exception&) {
    return false;  // no twin folder to be had
  }
  if (file.empty()) return false;
  std::error_code ec;
  // The limit counts in units of 1024 bytes, so 100 allows 102400; 0 means no limit. For a missing
  // file file_size returns the largest value and sets ec, so the test of ec must come after it.
  if (settings_.deleteFileSize > 0 &&
      fs::file_size(file, ec) > static_cast<std::uintmax_t>(settings_.deleteFileSize) * 1024 && !ec) {
    // The next line starts a new file.
    fs::remove(file, ec);
    if (ec) return false;
  }
  return platform::AppendToLog(file, line);
}

// True only when the line reached the log file. Any level other than 2 writes nothing.
bool TraceLog::Trace(const char* format, ...) {
  if (!setUp_) Setup();
  if (settings_.outLevel != kTraceLevel) return false;
  va_list args;
  va_start(args, format);
  std::string message = platform::FormatV(format, args);
  va_end(args);
  if (message.size() > kTraceMessageLimit) message.resize(kTraceMessageLimit);

  // The message is formatted before the lock is taken, to hold it briefly. The line is dropped if
  // the lock does not come in time.
  if (!lock_->Acquire(kTraceLockWait, clock_)) return false;
  std::string line;
  if (settings_.outputTimeInfo) {
    const auto now = clock_.WallNow();
    const std::tm t = platform::LocalTime(now);
    // Milliseconds within the second, padded to four digits: 42 shows as 0042.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    line = platform::Format("%02d:%02d:%02d %04d ", t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(millis));
  }
  line += message;
  line += "\r\n";
  const bool written = settings_.toLogFile && Append(line);
  lock_->Release();
  return written;
}

}  // namespace leafwright
