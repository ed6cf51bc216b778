#pragma once

// A text answered into a caller's buffer the Windows Installer way: `length` holds the buffer's
// size in characters and receives the text's length without the NUL; a buffer too small gets
// what fits and ERROR_MORE_DATA; no buffer asks for the length alone.
#include <algorithm>
#include <string_view>

#include "platform/error.h"
#include "platform/types.h"

namespace msi {

inline UINT Answer(std::u16string_view text, LPWSTR buffer, DWORD* length) {
  if (!length) return buffer ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const DWORD size = *length;
  *length = static_cast<DWORD>(text.size());
  if (!buffer) return ERROR_SUCCESS;
  if (size == 0) return ERROR_MORE_DATA;
  const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.begin(), copied, buffer);
  buffer[copied] = 0;
  return copied == text.size() ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

}  // namespace msi
