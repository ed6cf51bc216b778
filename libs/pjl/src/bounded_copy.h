#pragma once

// Copies into callers' buffers: never more than the buffer holds, always terminated.
#include <cstddef>
#include <cstring>
#include <string_view>

namespace pjlkit {

// Copies `text` and a terminator when both fit in `capacity` units; false (and an empty buffer)
// otherwise.
template <class Char>
bool CopyWhole(std::basic_string_view<Char> text, Char* out, std::size_t capacity) {
  if (out == nullptr || capacity == 0) return false;
  if (text.size() + 1 > capacity) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, text.data(), text.size() * sizeof(Char));
  out[text.size()] = 0;
  return true;
}

}  // namespace pjlkit
