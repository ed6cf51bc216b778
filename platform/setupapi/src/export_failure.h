#pragma once

// What an export of this module answers when its body throws: FALSE with the last error.
#include <new>

#include "platform/error.h"
#include "platform/types.h"

namespace setupapi {

inline BOOL Failed() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    platform::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    platform::SetLastError(ERROR_GEN_FAILURE);
  }
  return FALSE;
}

}  // namespace setupapi
