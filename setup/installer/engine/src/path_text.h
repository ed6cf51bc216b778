#pragma once

// The engine's paths are UTF-16 texts; the file system takes them as UTF-8.
#include <filesystem>
#include <string>

#include "platform/text.h"

namespace rollout {

inline std::filesystem::path PathOf(const std::u16string& text) {
  return std::filesystem::path(platform::WideToUtf8(text));
}
inline std::u16string TextOf(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

}  // namespace rollout
