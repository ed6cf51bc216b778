#pragma once

// CCITT codes written as text in tests ("0011" + "000111"), packed as a strip holds them.
#include <string>

namespace ccittstrip_testing {

// Codes as text, packed first bit in the most significant position (FillOrder 1).
inline std::string Pack(const std::string& bits) {
  std::string bytes((bits.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
  return bytes;
}

}  // namespace ccittstrip_testing
