#pragma once

#include <string>
#include <string_view>

namespace rollout {

// Removes every occurrence of `part` from `text`, left to right.
inline void EraseAll(std::u16string& text, std::u16string_view part) {
  for (std::size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at))
    text.erase(at, part.size());
}

}  // namespace rollout
