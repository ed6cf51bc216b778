#pragma once

// The guard at every exported function of a suite module: no exception crosses a module
// boundary. The export's work runs inside one try block; whatever escapes it goes to the
// library's own mapping, which answers the export's documented failure result and, where the
// export documents one, sets the last error or writes the library's trace line.
//
// The mapping runs inside the handler, so `throw;` there rethrows what was caught and tells the
// kinds apart:
//
//   int ResultOfFailure() noexcept {
//     try {
//       throw;
//     } catch (const std::bad_alloc&) {
//       return kOutOfMemory;
//     } catch (...) {
//       return kFailed;
//     }
//   }
//   SUITE_EXPORT int Export(...) { return platform::GuardExport([&] { ...; return kDone; }, ResultOfFailure); }
#include <type_traits>

#include "platform/error.h"
#include "platform/types.h"

namespace platform {

// Answers `body()`, or `onFailure()` when the body throws; an export without a result has both
// answer void. `onFailure` must not throw (a mapping that rethrows ends with catch (...)): an
// exception out of it ends the process rather than cross the boundary.
template <class Body, class OnFailure>
std::invoke_result_t<Body&> GuardExport(Body&& body, OnFailure&& onFailure) noexcept {
  static_assert(std::is_convertible_v<std::invoke_result_t<OnFailure&>, std::invoke_result_t<Body&>>,
                "the mapping answers the export's result type");
  try {
    return body();
  } catch (...) {
    return onFailure();
  }
}

// The mapping of an export that fails one way whatever escapes: it answers `failed`.
template <class Result>
auto FailWith(Result failed) noexcept {
  return [failed]() noexcept { return failed; };
}

// The same, with the last error set to `lastError`.
template <class Result>
auto FailWith(Result failed, DWORD lastError) noexcept {
  return [failed, lastError]() noexcept {
    SetLastError(lastError);
    return failed;
  };
}

}  // namespace platform
