#pragma once

// The editor's trace log of the cover page store commands. Off unless the current user's registry
// switches it on; then each line goes to a log file in the program's folder (its twin where the
// suite writes), optionally stamped with the time of day, optionally in a file a day, emptied once
// it grows past a size. A named lock on the file name keeps the lines of every editor writing the
// same log whole and apart. "The debugger's output" and the XML output write nothing here. Every
// failure of the log is silent: the editor's work never depends on it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace platform {
class NamedLock;
}

namespace leafwright {

inline constexpr char kTraceLogKey[] = "Software\\Tervane\\DH Pro\\Leafwright\\Log";
inline constexpr char kTraceLogFileName[] = "Leafwright.log";
inline constexpr std::size_t kTraceMessageLimit = 2000;
inline constexpr platform::Clock::Duration kTraceLockWait{3000};

struct TraceLogSettings {
  std::string registryKey = kTraceLogKey;
  std::string logFolder;  // empty: the program's folder
  std::string logFileName;
  std::string xmlFileName;
  int toLogFile = 1;
  int toXml = 1;
  int toDebugWnd = 1;
  int outputTimeInfo = 1;
  int outLevel = 0;  // 0 off; lines are written at 2
  int useDayFileName = 0;
  int deleteFileSize = 0;  // KB; 0 no limit
  int alwaysOpenFile = 0;
  bool readRegistry = false;
};

class TraceLog {
 public:
  // A log of the program `programFile`, with dates and times from `clock`.
  explicit TraceLog(std::filesystem::path programFile, platform::Clock& clock = platform::SystemClock());
  ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // The log of the running program.
  static TraceLog& Instance();

  // Takes the registry key and each name given (empty: none), reads the registry and sets up.
  void Configure(std::string_view registryKey, std::string_view logFileName, std::string_view xmlFileName);
  // Reads the registry when configured to, completes the settings and opens the named lock.
  void Setup();
  // At level 2, one line from the printf-style format; true when it reached the log file.
  bool Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const TraceLogSettings& Settings() const { return settings_; }
  // The file the next line goes to (its date taken now); empty while lines go to no file.
  std::filesystem::path CurrentFile();

 private:
  void ReadRegistry();
  bool Append(const std::string& line);

  std::filesystem::path programFile_;
  platform::Clock& clock_;
  TraceLogSettings settings_;
  bool setUp_ = false;
  bool defaultFolder_ = false;
  std::unique_ptr<platform::NamedLock> lock_;
};

}  // namespace leafwright
