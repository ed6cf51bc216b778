#pragma once

// The print log beside the program ("Copyrelay.log"): a header with the local time before each
// entry, kept below 10 MiB by cutting it to its last 1 MiB (written to a sibling renamed over the
// log). Control characters in the names it shows are written as "?". Write errors are ignored.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace copyrelay {

inline constexpr std::uintmax_t kPrintLogLimit = 10485760;
inline constexpr std::uintmax_t kPrintLogKept = 1048576;

struct PrintLogEntry {
  std::string file;  // the file name, or every page file name followed by a blank
  std::string printer, paper;
  int orientation = 1, copies = 1, dpiX = 0, dpiY = 0;
};

class PrintLog {
 public:
  explicit PrintLog(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& Path() const { return path_; }

  // Cuts a file above the limit to its last kPrintLogKept bytes, then appends CR LF and
  // "==================== %Y/%m/%d %H:%M:%S ====================" CR LF in local time.
  void WriteHeader(std::chrono::system_clock::time_point now) const;
  // "<file> Printed\nPrinter=..., Paper=..., Orient=..., Copy=..., Resolution=<x>x<y>\n".
  void WriteEntry(const PrintLogEntry& entry) const;
  // "<file> Not printed (<why>)\n": a file given up and kept unprinted.
  void WriteGivenUp(const std::string& file, const std::string& why) const;

 private:
  void Append(const std::string& text) const;
  std::filesystem::path path_;
};

}  // namespace copyrelay
