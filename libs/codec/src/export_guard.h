#pragma once

// The codec's mapping for the export guard (platform/export_guard.h): what escapes an export
// becomes its result code. No exception leaves the library.
#include <new>

#include "exceptions.h"
#include "platform/export_guard.h"
#include "tavcodec/tavcodec.h"

namespace qelcodec {

inline int ResultOfFailure() noexcept {
  try {
    throw;
  } catch (const InvalidPassword&) {
    return QELCODEC_ERROR_INVALID_PASSWORD;
  } catch (const MD5Exception&) {
    return QELCODEC_ERROR_MD5_CRYPT_FAILURE;
  } catch (const std::bad_alloc&) {
    return QELCODEC_ERROR_ALLOCATE_FAILURE;
  } catch (...) {
    return QELCODEC_ERROR;
  }
}

// Runs an export's work inside the guard.
template <class Work>
int RunGuarded(Work&& work) noexcept {
  return platform::GuardExport(work, ResultOfFailure);
}

}  // namespace qelcodec
