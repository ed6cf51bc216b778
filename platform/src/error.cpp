/*
 * Keeps a last error value for each thread and maps errno values to Windows error codes.
 */
#include "platform/error.h"

#include <cerrno>

namespace platform {
namespace {
// Being per thread, a failure on one thread can't overwrite the code another is about to read.
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

void SetLastError(DWORD error) { t_lastError = error; }
DWORD GetLastError() { return t_lastError; }

DWORD ErrorFromErrno(int error, DWORD otherwise) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
  }
  // An errno without a case gives the caller's own fallback.
  return otherwise;
}
}  // namespace platform
