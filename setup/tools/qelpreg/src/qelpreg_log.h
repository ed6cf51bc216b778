#pragma once

// QelpregLog: the program's log in the system's temporary folder, named after the program's base
// name with ".log". On only when that file exists at start and is a regular file of the running
// user (never followed through a link); otherwise nothing is ever written. Each line is stamped
// "[%5.3f] " with the seconds since the start header, on the injectable clock.
#include <string>

#include "platform/clock.h"

namespace qelpreg {

class QelpregLog {
 public:
  // Decides once whether logging is on.
  void Open(const std::string& baseName, platform::Clock& clock = platform::SystemClock());
  bool Enabled() const { return enabled_; }
  // The start header; sets the time origin.
  void Header();
  // One stamped line: the text and CR LF.
  void Line(const std::string& text);
  // "<where> Error\t\"<reason>\"" CR LF.
  void Error(const std::string& where, const std::string& reason);

 private:
  void Write(const std::string& text);
  std::string Stamp(bool origin = false);
  bool enabled_ = false;
  std::string path_;
  platform::Clock* clock_ = nullptr;
  DWORD start_ = 0;
};

// The process's one log, which every class of the program writes to.
QelpregLog& Log();
// printf-style line into Log().
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qelpreg
