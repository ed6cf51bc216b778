/*
 * Turns a filesystem_error raised for a folder below the root into something a caller can use: an
 * error code, a text or a line on stderr. FolderBelowRoot lets the exception through, and the
 * functions after it translate or print it.
 */
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/error.h"
#include "platform/paths.h"
#include "root_folders.h"

namespace fs = std::filesystem;

namespace platform {

fs::path FolderBelowRoot(std::string_view relative) {
  const fs::path root = Root();
  OpenFolderBelow(root, relative);
  return root / std::string(relative);
}

void WriteToPlatformLog(std::string_view line) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> written;
  std::lock_guard lock(mutex);
  // Each distinct line is printed once per process, so a refusal that repeats on every call does
  // not flood stderr.
  if (written.contains(line)) return;
  written.emplace(line);
  std::fprintf(stderr, "platform: %.*s\n", static_cast<int>(line.size()), line.data());
}

DWORD AnswerRefusal(const fs::filesystem_error& error) {
  WriteToPlatformLog(error.what());
  // Set after the logging, so that nothing done there can replace the code.
  SetLastError(ERROR_ACCESS_DENIED);
  return ERROR_ACCESS_DENIED;
}

std::optional<std::string> RootRefusal() {
  try {
    // The first folder that throws ends the loop, so only one reason is returned.
    for (const char* place : {"run", "registry", "Windows"}) FolderBelowRoot(place);
    return std::nullopt;
  } catch (const fs::filesystem_error& error) {
    return std::string(error.what());
  }
}

void ReportRefusal(std::string_view program, std::string_view why) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(), static_cast<int>(why.size()),
               why.data());
}

bool ReportRefusedRoot(std::string_view program) {
  const std::optional<std::string> why = RootRefusal();
  if (why) ReportRefusal(program, *why);
  return why.has_value();
}

}  // namespace platform
