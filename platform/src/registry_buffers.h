#pragma once

// How names and value data reach a caller's buffer, the same for the W and the A forms.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/error.h"
#include "registry_keys.h"

namespace platform::registry {

// Copies `name` and a NUL into a buffer of `*length` characters and sets `*length` to the name's
// length. ERROR_MORE_DATA when it does not fit; `*length` then stays as it was.
template <typename Char>
LONG CopyName(std::basic_string_view<Char> name, Char* buffer, DWORD* length) {
  if (name.size() >= *length) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Sets `*size` to the data's size and copies the data into `buffer` when one is given;
// ERROR_MORE_DATA when its `*size` bytes are too few. String data that does not end in a NUL of
// `nulSize` bytes gets one after it when the buffer has room, as the system does; `*size` does
// not count it.
inline LONG CopyData(std::string_view data, DWORD type, std::size_t nulSize, LPBYTE buffer, LPDWORD size) {
  if (!size) return ERROR_SUCCESS;
  if (buffer) {
    if (data.size() > *size) {
      *size = static_cast<DWORD>(data.size());
      return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, data.data(), data.size());
    const bool endsInNul =
        data.size() >= nulSize && data.find_first_not_of('\0', data.size() - nulSize) == std::string_view::npos;
    if (IsStringType(type) && !data.empty() && !endsInNul && data.size() + nulSize <= *size)
      std::memset(buffer + data.size(), 0, nulSize);
  }
  *size = static_cast<DWORD>(data.size());
  return ERROR_SUCCESS;
}

}  // namespace platform::registry
