#pragma once

// The encoders' mapping for the export guard (platform/export_guard.h): what escapes an export
// sets the last error and becomes the export's failure result.
#include <new>

#include "page_reader.h"
#include "platform/error.h"
#include "platform/export_guard.h"

namespace pagecodec {

// Output the encoders could not write.
struct OutputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class Work>
int RunGuarded(int failed, Work&& work) noexcept {
  return platform::GuardExport(work, [failed]() noexcept {
    try {
      throw;
    } catch (const PageError& e) {
      SetLastError(e.lastError);
    } catch (const OutputError&) {
      SetLastError(ERROR_WRITE_FAULT);
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_OUTOFMEMORY);
    } catch (...) {
      SetLastError(ERROR_INVALID_DATA);
    }
    return failed;
  });
}

// Checks what both encoders take: an output path, a page folder and a range of pages.
inline void CheckArguments(const WCHAR* outputPath, int firstPage, int lastPage, const WCHAR* pageFolder) {
  if (outputPath == nullptr || *outputPath == 0 || pageFolder == nullptr || firstPage < 1 || lastPage < firstPage)
    throw PageError(ERROR_INVALID_PARAMETER, "no output, no page folder or no pages");
}

}  // namespace pagecodec
