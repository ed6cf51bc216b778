#pragma once

// The fax send program's debug log: written only while a folder "QLOG" exists beside the program
// file (checked once, at InitLog). One file a day, "<folder>/QLOG/<program name> YYYYMMDD.LOG", in
// UTF-16LE without a byte-order mark, every line stamped "YYYYMMDD hh:mm:ss:mmm[user]> " and every
// line feed written as CR LF. A file that grows past 1048576 bytes is cut to its newest 838860
// bytes; files of the program 10 or more days old are purged at start. Passwords never reach it:
// callers write kPasswordMask in their place.
//
// Each call returns false at once while logging is off, else true when the entry reached the
// file. The two threads of the program log side by side: one lock keeps their entries and the
// cut apart.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace telesend {

inline constexpr char kPasswordMask[] = "********";
inline constexpr std::uintmax_t kLogCutAbove = 1048576;
inline constexpr std::uintmax_t kLogKeepLast = 838860;
inline constexpr int kLogPurgeAfterDays = 10;

// Sets the log up for `programFile` (the running program's path) and the date of `clock`'s wall
// time, writes the start line and purges old logs. A second call starts over (tests).
void InitLog(const std::filesystem::path& programFile, platform::Clock& clock = platform::SystemClock());
// Switches the log off again (tests).
void EndLog();
// Where entries go; empty while logging is off.
std::filesystem::path LogFile();

// Deletes the program's logs last written kLogPurgeAfterDays or more days ago, except today's;
// true when it deleted one.
bool DeleteOldLogs();

// Printf-style entries (UTF-8 arguments).
bool WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "function : message".
bool WriteFuncLog(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The message, then "file=%s\nline=%d\nmodule=%s\n".
bool WriteErrorLog(const char* file, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A header entry, then one entry per 16 bytes: "%02X " each (blanks for missing bytes, 48
// characters), then the bytes 0x20 to 0x7E as themselves and others as blanks.
bool DumpLog(const void* data, std::size_t count);

// The text of one entry as it goes to the file, before the conversion to UTF-16: every LF that
// does not follow a CR becomes CR LF.
std::string LogEntryText(std::string_view stamp, std::string_view message);

}  // namespace telesend
