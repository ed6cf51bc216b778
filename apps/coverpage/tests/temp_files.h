#pragma once

// Files of a test in the temporary folder of its platform root.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace leafwright::testing {

inline std::filesystem::path Temp() { return platform::KnownFolder(platform::Folder::Temp); }

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  const std::string text = ReadText(path);
  return {text.begin(), text.end()};
}

// Writes the bytes at `path` (a name alone goes into the temporary folder); the path.
template <class Bytes>
std::filesystem::path WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  const auto where = path.has_parent_path() ? path : Temp() / path;
  std::ofstream(where, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return where;
}

}  // namespace leafwright::testing
