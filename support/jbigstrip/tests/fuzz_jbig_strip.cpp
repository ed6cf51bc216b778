// JBIG strips from a device: any bytes, decoded as a strip of the width and rows their own header
// claims (within a page's bound). Either refused with an exception or exactly the strip's rows.
#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "jbigstrip/jbig_strip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20) || size < 12) return 0;
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 | std::uint32_t{data[at + 2]} << 8 |
           data[at + 3];
  };
  const std::uint32_t width = std::min<std::uint32_t>(be32(4), 7296), rows = std::min<std::uint32_t>(be32(8), 2048);
  try {
    const auto decoded = jbigstrip::DecodeJbigStrip(std::span(data, size), width, rows);
    if (decoded.size() != (std::size_t{width} + 7) / 8 * rows) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
