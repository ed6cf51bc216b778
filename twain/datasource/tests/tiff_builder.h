#pragma once

// Hand-made TIFF files for the bad-page tests and the fuzz seeds: a little-endian header, one
// directory of the given entries (values of more than 4 bytes placed after it) and strip bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace page_testing {

struct TiffEntry {
  std::uint16_t tag;
  std::uint16_t type;  // 3 SHORT, 4 LONG, 5 RATIONAL
  std::uint32_t count;
  std::vector<std::uint32_t> values;  // RATIONAL: numerator, denominator; empty: `count` only
};

inline void Put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// The strip starts at offset 8; StripOffsets (273) entries with the value 0 point at it.
inline std::string BuildTiff(std::vector<TiffEntry> entries, const std::string& strip) {
  std::string file = "II";
  Put16(file, 42);
  const std::uint32_t directory = static_cast<std::uint32_t>(8 + strip.size() + (strip.size() & 1));
  Put32(file, directory);
  file += strip;
  if (strip.size() & 1) file += '\0';
  std::string extra;
  const std::uint32_t extraStart = directory + 2 + static_cast<std::uint32_t>(entries.size()) * 12 + 4;
  std::string table;
  for (TiffEntry& entry : entries) {
    if (entry.tag == 273 && entry.values == std::vector<std::uint32_t>{0}) entry.values = {8};
    std::string values;
    for (std::uint32_t v : entry.values) entry.type == 3 ? Put16(values, v) : Put32(values, v);
    Put16(table, entry.tag);
    Put16(table, entry.type);
    Put32(table, entry.count);
    if (values.size() <= 4) {
      values.resize(4, '\0');
      table += values;
    } else {
      Put32(table, extraStart + static_cast<std::uint32_t>(extra.size()));
      extra += values;
    }
  }
  Put16(file, static_cast<std::uint32_t>(entries.size()));
  file += table;
  Put32(file, 0);
  return file + extra;
}

// The entries of a one-strip page.
inline std::vector<TiffEntry> PageEntries(std::uint32_t width, std::uint32_t height, std::uint32_t compression,
                                          std::uint32_t stripBytes, std::uint32_t dpi = 200) {
  return {{256, 4, 1, {width}},  {257, 4, 1, {height}}, {258, 3, 1, {1}},      {259, 3, 1, {compression}},
          {262, 3, 1, {0}},      {273, 4, 1, {0}},      {278, 4, 1, {height}}, {279, 4, 1, {stripBytes}},
          {282, 5, 1, {dpi, 1}}, {283, 5, 1, {dpi, 1}}, {296, 3, 1, {2}}};
}

}  // namespace page_testing
