#include "platform/spoolss.h"

#include "platform/error.h"

namespace {

// The one token: the client's identity is the process's own.
char clientToken;

}  // namespace

SUITE_EXPORT HANDLE RevertToPrinterSelf() { return &clientToken; }

SUITE_EXPORT BOOL ImpersonatePrinterClient(HANDLE token) {
  if (token != &clientToken) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
