#include "jbigstrip/jbig_strip.h"

// JBIG-KIT's header has no C++ linkage block of its own.
extern "C" {
#include <jbig.h>
}

#include <memory>
#include <stdexcept>
#include <string>

namespace jbigstrip {
namespace {

[[noreturn]] void Fail(const std::string& reason) { throw std::runtime_error("JBIG strip: " + reason); }

struct Decoder {
  jbg_dec_state state;
  Decoder() { jbg_dec_init(&state); }
  ~Decoder() { jbg_dec_free(&state); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
};

}  // namespace

std::vector<std::uint8_t> DecodeJbigStrip(std::span<const std::uint8_t> strip, std::uint32_t width,
                                          std::uint32_t rows) {
  // The header (BIH) decides what JBIG-KIT allocates, before it checks any limit of its own: one
  // plane of one layer, the strip's width, no more rows than the strip's.
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{strip[at]} << 24 | std::uint32_t{strip[at + 1]} << 16 | std::uint32_t{strip[at + 2]} << 8 |
           strip[at + 3];
  };
  if (strip.size() < 20 || strip[0] != 0 || strip[1] != 0 || strip[2] != 1) Fail("not one plane of one layer");
  if (width == 0 || rows == 0 || be32(4) != width || be32(8) == 0 || be32(8) > rows || be32(12) == 0)
    Fail("its header does not fit the strip");
  auto decoder = std::make_unique<Decoder>();
  jbg_dec_maxsize(&decoder->state, width, rows);
  std::size_t position = 0;
  int result = JBG_EAGAIN;
  while (position < strip.size()) {
    std::size_t used = 0;
    // JBIG-KIT reads its input through a non-const pointer but does not write it.
    result = jbg_dec_in(&decoder->state, const_cast<unsigned char*>(strip.data() + position), strip.size() - position,
                        &used);
    position += used;
    if (result != JBG_EAGAIN || used == 0) break;
  }
  if (result == JBG_EAGAIN) Fail("the data ends before the image");
  if (result != JBG_EOK) Fail(jbg_strerror(result));
  const std::size_t rowBytes = (std::size_t{width} + 7) / 8;
  if (jbg_dec_getplanes(&decoder->state) != 1 || jbg_dec_getwidth(&decoder->state) != width ||
      jbg_dec_getheight(&decoder->state) != rows)
    Fail("its image is not the strip's size");
  const unsigned char* plane = jbg_dec_getimage(&decoder->state, 0);
  if (plane == nullptr || jbg_dec_getsize(&decoder->state) != rowBytes * rows) Fail("no complete image");
  std::vector<std::uint8_t> out(plane, plane + rowBytes * rows);
  if (const unsigned spare = static_cast<unsigned>(rowBytes * 8 - width); spare != 0)
    for (std::size_t y = 0; y < rows; ++y) out[y * rowBytes + rowBytes - 1] &= static_cast<std::uint8_t>(0xFF << spare);
  return out;
}

}  // namespace jbigstrip
