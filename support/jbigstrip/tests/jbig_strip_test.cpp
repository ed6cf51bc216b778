// Strips coded by JBIG-KIT's own encoder as the device codes them (one layer, stripes of 128
// rows), decoded back; damaged and misfitting strips are refused.
#include <gtest/gtest.h>

extern "C" {
#include <jbig.h>
}

#include <stdexcept>
#include <string>
#include <vector>

#include "jbigstrip/jbig_strip.h"

namespace {

// JBIG-KIT's output callback; it can run many times for one image, so each piece is appended to
// the vector behind `out`.
void Collect(unsigned char* data, std::size_t length, void* out) {
  static_cast<std::vector<std::uint8_t>*>(out)->insert(static_cast<std::vector<std::uint8_t>*>(out)->end(), data,
                                                       data + length);
}

// Rows of (width + 7) / 8 bytes, 1 = black, padding 0: a diagonal band and a frame.
std::vector<std::uint8_t> Picture(std::uint32_t width, std::uint32_t height) {
  // 301 pixels take 38 bytes, which leaves 3 padding bits at 0; the decoder clears them too, so
  // whole rows compare equal.
  const std::size_t rowBytes = (width + 7) / 8;
  std::vector<std::uint8_t> rows(rowBytes * height, 0);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      if ((x + y) % 37 < 5 || x == 0 || y == 0 || x == width - 1 || y == height - 1)
        rows[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return rows;
}

// `rows` is taken by value because the encoder wants non-const plane pointers.
std::vector<std::uint8_t> Encode(std::vector<std::uint8_t> rows, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> strip;
  unsigned char* planes[1] = {rows.data()};
  jbg_enc_state encoder;
  jbg_enc_init(&encoder, width, height, 1, planes, Collect, &strip);
  // -1 keeps the encoder's default for a setting; only the stripe height is given.
  jbg_enc_options(&encoder, -1, -1, 128, -1, -1);
  jbg_enc_out(&encoder);
  jbg_enc_free(&encoder);
  return strip;
}

TEST(JbigStrip, DecodesWhatJbigKitCoded) {
  // Padding of 7, 3 and 0 bits; 300 rows span three stripes (128 + 128 + 44), the others fit in
  // one.
  for (const auto& [width, height] : {std::pair{1u, 1u}, std::pair{301u, 90u}, std::pair{640u, 300u}}) {
    const auto rows = Picture(width, height);
    EXPECT_EQ(jbigstrip::DecodeJbigStrip(Encode(rows, width, height), width, height), rows) << width;
  }
}

TEST(JbigStrip, RefusesStripsThatAreDamagedOrDoNotFit) {
  const auto strip = Encode(Picture(301, 300), 301, 300);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t width, rows;
  };
  // Half the data leaves the decoder asking for more, and 10 bytes fall short of the 20-byte
  // header. The header check stops width 300 and 299 rows; 301 rows pass it and fail on the
  // decoded height.
  std::vector<Case> cases{
      {"cut in its data", {strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(strip.size() / 2)}, 301, 300},
      {"cut in its header", {strip.begin(), strip.begin() + 10}, 301, 300},
      {"another width", strip, 300, 300},
      {"more rows than the strip", strip, 301, 299},
      {"fewer rows than the strip", strip, 301, 301},
      {"empty", {}, 301, 300},
  };
  auto twoPlanes = strip;
  // Byte 2 of the header is the plane count, which must be 1.
  twoPlanes[2] = 2;
  cases.push_back({"two planes", twoPlanes, 301, 300});
  for (const Case& c : cases)
    EXPECT_THROW(jbigstrip::DecodeJbigStrip(c.bytes, c.width, c.rows), std::runtime_error) << c.what;
}

}  // namespace
