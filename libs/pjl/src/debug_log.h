#pragma once

// The library's debug log: only while a folder "QLOG" exists beside the library, one UTF-16 file
// per day and calling program in it. Passwords never reach it: callers log a mask in their place.
#include <cstddef>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pjlkit::debuglog {

inline constexpr char kPasswordMask[] = "********";
inline constexpr std::uintmax_t kCutAbove = 0xC800000;  // 200 MiB
inline constexpr std::uintmax_t kKeepLast = 0xA000000;  // 160 MiB
inline constexpr int kPurgeAfterDays = 10;

// One line, printf-style (UTF-8 arguments). A message that ends in a line feed ends in CR LF in
// the file; any other message is written as it stands.
void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "title(count)" and one line per 16 bytes: "%02X " each, then the bytes as characters.
void Dump(const char* title, const void* data, std::size_t count);

// Where today's lines go; empty while logging is off.
std::filesystem::path CurrentFile();

// The file name for a module, calling program and date: "<module> Call <program> YYYYMMDD.LOG".
std::string FileName(std::string_view module, std::string_view program, int year, int month, int day);

// The text of one log line: the stamp, the user, " - " and the message (see Line).
std::string LineText(std::string_view stamp, std::string_view user, std::string message);

}  // namespace pjlkit::debuglog
