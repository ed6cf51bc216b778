// Arbitrary bytes as a font file: every face of it read by the engine's table readers and its
// IFIMETRICS built; malformed files end in FontError, never outside the bytes.
#include <cstddef>
#include <cstdint>

#include "font_face.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::gdi;
  const sfnt::Bytes file(data, size);
  try {
    const uint32_t faces = sfnt::FaceCount(file);
    for (uint32_t i = 0; i < faces && i < 4; ++i) {
      try {
        const sfnt::FaceTables tables = sfnt::ReadFace(file, i);
        const auto ifi = BuildIfiMetrics(tables, u"Fuzz", u"Fuzz Face");
        if (ifi.size() < sizeof(IFIMETRICS)) __builtin_trap();
      } catch (const sfnt::FontError&) {
      }
    }
  } catch (const sfnt::FontError&) {
  }
  return 0;
}
