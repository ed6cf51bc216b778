#pragma once

// The library's mapping for the export guard (platform/export_guard.h): what escapes an export is
// written to the debug log under the export's name and answers the export's failure result, with
// the last error ERROR_OUTOFMEMORY for lack of memory and ERROR_GEN_FAILURE for anything else.
#include <new>

#include "debug_log.h"
#include "platform/error.h"
#include "platform/export_guard.h"

namespace pjlkit {

// Runs inside the handler of the guard.
inline void NoteFailure(const char* name) noexcept {
  DWORD error = ERROR_GEN_FAILURE;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    error = ERROR_OUTOFMEMORY;
  } catch (...) {
  }
  try {
    debuglog::Line("%s: failed (error %u)\n", name, error);
  } catch (...) {
    // A log line that cannot be written is dropped.
  }
  SetLastError(error);
}

template <class Result, class Work>
Result Guarded(const char* name, Result failed, Work&& work) noexcept {
  return platform::GuardExport(work, [&]() noexcept {
    NoteFailure(name);
    return failed;
  });
}

template <class Work>
void Guarded(const char* name, Work&& work) noexcept {
  platform::GuardExport(work, [&]() noexcept { NoteFailure(name); });
}

}  // namespace pjlkit
