/*
 * Keeps one log path behind a mutex and appends failure lines to that file. Open sets the path,
 * Close clears it, and an empty path makes Append do nothing. Failure and ProcessError format the
 * lines and let no exception out, so they can be called while another failure is being handled.
 */
#include "findhawk_log.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <system_error>

#include "findhawk_exceptions.h"
#include "platform/error.h"
#include "platform/module_log.h"
#include "platform/text.h"
#include "tavfhawk/tavfhawk.h"

namespace fs = std::filesystem;

namespace findhawk_log {
namespace {

// Made on first use: the library's load-time code opens the log before other globals exist.
struct LogState {
  std::mutex mutex;
  fs::path path;  // empty: logging is off
};
LogState& State() {
  static LogState state;
  return state;
}

void Append(const std::string& line) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.path.empty()) return;
  // Texts go out in the ANSI code page.
  platform::AppendToLog(state.path, platform::WideToAnsi(platform::Utf8ToWide(line)));
}

}  // namespace

void Open(const fs::path& modulePath) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Cleared first, so reopening with no usable log file switches logging off instead of keeping
  // the former path.
  state.path.clear();
  fs::path path = modulePath;
  path.replace_extension(".log");
  if (platform::SwitchOnExistingLog(path)) state.path = path;
}

void Close() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.path.clear();
}

void Failure(const char* module, int line, const char* className, int cause, const std::string* message) noexcept {
  try {
    // snprintf cuts a longer head to fit; the message is added to a string afterwards and is not
    // cut.
    char head[256];
    std::snprintf(head, sizeof head, "%s(%d) : %s Error(%d)\r\n", module, line, className, cause);
    std::string text = head;
    if (message) text += "Message: " + *message + "\r\n";
    Append(text);
  } catch (...) {
    // A log line that cannot be written is dropped.
  }
}

void ProcessError(const char* module, int line) noexcept {
  try {
    char head[256];
    std::snprintf(head, sizeof head, "%s(%d) : Process Error\r\n", module, line);
    Append(head);
  } catch (...) {
  }
}

int FailureToError(const char* module, int line) noexcept {
  try {
    // Rethrows the exception being handled to find its type. Outside a catch block this would call
    // std::terminate.
    throw;
  } catch (const FileException& failure) {
    const std::string message = failure.what();
    Failure(module, line, failure.ClassName(), static_cast<int>(failure.Cause()), &message);
    return FHA_ERROR_MEMORY_OR_FILE;
  } catch (const std::bad_alloc&) {
    Failure(module, line, "CMemoryException", ERROR_OUTOFMEMORY);
    return FHA_ERROR_MEMORY_OR_FILE;
  } catch (const FindhawkException& failure) {
    // FileException derives from this class, so its handler must stay above this one, or file
    // failures would give FHA_ERROR_PROCESS.
    Failure(module, line, failure.ClassName(), 0);
  } catch (...) {
    Failure(module, line, "CException", 0);
  }
  return FHA_ERROR_PROCESS;
}

}  // namespace findhawk_log
