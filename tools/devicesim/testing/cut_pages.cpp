/*
 * Shortens a TIFF page's strip by rewriting its byte count in the first directory; the file keeps
 * its length.
 */
#include "devicesim_testing/cut_pages.h"

#include <cstdint>
#include <stdexcept>

namespace devicesim::testing {
namespace {

std::uint32_t Get(const std::string& s, std::size_t at, int bytes) {
  if (at + static_cast<std::size_t>(bytes) > s.size()) throw std::invalid_argument("not a one-strip TIFF page");
  std::uint32_t value = 0;
  // Starts at the highest byte, as the file is little-endian: 2C 01 gives 0x12C, or 300.
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return value;
}

}  // namespace

std::string CutTiffStrip(std::string tiff, std::size_t kept) {
  if (tiff.compare(0, 4, std::string("II*\0", 4)) != 0) throw std::invalid_argument("not a little-endian TIFF");
  const std::uint32_t directory = Get(tiff, 4, 4);
  const std::uint32_t entries = Get(tiff, directory, 2);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Entries of 12 bytes follow a 2-byte count: with the directory at 8, the second is at 22.
    const std::size_t entry = directory + 2 + std::size_t{i} * 12;
    if (Get(tiff, entry, 2) != 279) continue;  // StripByteCounts
    const std::uint32_t type = Get(tiff, entry + 2, 2), count = Get(tiff, entry + 4, 4);
    // A single count sits in the entry itself, in two bytes for type 3. Refusing a larger value
    // means the new one fits.
    if (count != 1 || kept > Get(tiff, entry + 8, type == 3 ? 2 : 4)) throw std::invalid_argument("not one strip");
    for (int b = 0; b < (type == 3 ? 2 : 4); ++b)
      tiff[entry + 8 + static_cast<std::size_t>(b)] = static_cast<char>((kept >> (8 * b)) & 0xFF);
    return tiff;
  }
  throw std::invalid_argument("a TIFF without strip byte counts");
}

}  // namespace devicesim::testing
