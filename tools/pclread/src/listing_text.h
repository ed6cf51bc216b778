#pragma once

// Bytes from outside quoted for a listing line: printable ASCII as is, the rest as \xNN.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace pclread {

inline std::string Quoted(std::span<const std::uint8_t> bytes) {
  std::string text = "\"";
  for (const std::uint8_t b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      text += static_cast<char>(b);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
      text += escaped;
    }
  }
  return text + "\"";
}

}  // namespace pclread
