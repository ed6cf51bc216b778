#pragma once

// The font files the PCL tests read (those of the engine's font catalog), whole, with big-endian
// readers for the tests' own look at their tables.
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/types.h"

namespace pcl_tests {

inline const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

inline std::vector<BYTE> ReadFontFile(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<BYTE> bytes(std::size_t(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

inline uint32_t Be32(const BYTE* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
inline uint16_t Be16(const BYTE* p) { return uint16_t(p[0] << 8 | p[1]); }

}  // namespace pcl_tests
