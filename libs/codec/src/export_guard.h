#pragma once

// The boundary of every export: the work runs inside one guard, and what escapes it becomes the
// export's result code. No exception leaves the library.
#include <new>

#include "exceptions.h"
#include "tavcodec/tavcodec.h"

namespace qelcodec {

template <class Work>
int RunGuarded(Work&& work) noexcept {
  try {
    return work();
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

}  // namespace qelcodec
