// The CCITT decoder on strips written here bit by bit from the T.4 code tables, and on T.6 data
// from libtiff's coder.
#include "ccittstrip/ccitt_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccittstrip_testing/code_bits.h"
#include "devicesim/page_image.h"
#include "twain_datasource_testing/page_pictures.h"

namespace ccittstrip {
namespace {

using ccittstrip_testing::Pack;

constexpr std::uint32_t kWidth = 16;
constexpr std::uint32_t kStride = 4;

const char* const kWhite[] = {"00110101", "000111", "0111",  "1000",  "1011",  "1100",   "1110",
                              "1111",     "10011",  "10100", "00111", "01000", "001000", "000011"};
constexpr const char* kEol = "000000000001";

// Row k: white k + 1, black 2, white 13 - k.
std::string RowCodes(int k) { return std::string(kWhite[k + 1]) + "11" + kWhite[13 - k]; }

std::string ExpectedRow(int k) {
  std::string row(kStride, '\xFF');
  for (int x = k + 1; x < k + 3; ++x) row[x / 8] = static_cast<char>(row[x / 8] & ~(0x80 >> (x % 8)));
  return row;
}

std::string Decode(const std::string& strip, CcittDecoder::Mode mode, std::uint32_t rows, std::uint32_t width = kWidth,
                   std::uint32_t stride = kStride) {
  CcittDecoder decoder(width, stride, mode, false);
  std::size_t at = 0;
  std::string out;
  decoder.DecodeStrip(
      strip.size(), rows,
      [&](std::uint8_t* buffer, std::size_t bytes) {
        const std::size_t n = std::min(bytes, strip.size() - at);
        std::copy_n(strip.data() + at, n, buffer);
        at += n;
        return n;
      },
      [&](const std::uint8_t* data, std::size_t count) {
        out.append(reinterpret_cast<const char*>(data), count * stride);
      });
  return out;
}

TEST(CcittDecoder, AnInvalidOneDimensionalRowRepeatsTheRowAboveAndDecodingResumesAtTheNextEol) {
  std::string bits;
  for (int k = 0; k < 8; ++k) bits += kEol + (k == 4 ? std::string("000000001") + "1111" : RowCodes(k));
  std::string expected;
  for (int k = 0; k < 8; ++k) expected += ExpectedRow(k == 4 ? 3 : k);
  EXPECT_EQ(Decode(Pack(bits), CcittDecoder::Mode::Mh, 8), expected);

  // The same rows as T.4 two-dimensional coding with every row one-dimensional (tag bit 1).
  std::string tagged;
  for (int k = 0; k < 8; ++k) tagged += kEol + std::string("1") + (k == 4 ? "0000000011111" : RowCodes(k));
  EXPECT_EQ(Decode(Pack(tagged), CcittDecoder::Mode::Mr, 8), expected);
}

TEST(CcittDecoder, FillBeforeAnEolIsSkippedHoweverLongItIs) {
  // Zeros may pad a row to a minimum time; the EOL after them opens the next row.
  for (int fill = 0; fill <= 100; ++fill) {
    SCOPED_TRACE(fill);
    const std::string bits = kEol + RowCodes(0) + std::string(fill, '0') + kEol + RowCodes(1);
    EXPECT_EQ(Decode(Pack(bits), CcittDecoder::Mode::Mh, 2), ExpectedRow(0) + ExpectedRow(1));
  }
}

TEST(CcittDecoder, AHorizontalPairBeyondTheWidthEndsTheBlockWithWhiteRows) {
  // Row 0: horizontal white 3, black 2, then V0 to the end; row 1: horizontal white 10, black 8.
  const std::string bits = std::string("001") + "1000" + "11" + "1" + "001" + "00111" + "000101";
  std::string expected = ExpectedRow(2) + std::string(3 * kStride, '\xFF');
  EXPECT_EQ(Decode(Pack(bits), CcittDecoder::Mode::Mmr, 4), expected);
}

TEST(CcittDecoder, OnceARowHasACodeAChangeAtItsFirstPixelIsLeftOfA0) {
  // Row 0: horizontal white 0, black 2, then V0 to the width. Row 1: V0 to black at 0, VL2 from
  // 2 back to 0 (white again), then V0, whose b1 lies right of 0: none, so the row ends white.
  // Row 2: horizontal white 3, black 2, then V0.
  const std::string bits =
      std::string("001") + "00110101" + "11" + "1" + "1" + "000010" + "1" + "001" + "1000" + "11" + "1" + kEol + kEol;
  const std::string expected = std::string("\x3F\xFF\xFF\xFF", kStride) + std::string(kStride, '\xFF') + ExpectedRow(2);
  EXPECT_EQ(Decode(Pack(bits), CcittDecoder::Mode::Mmr, 3), expected);
}

TEST(CcittDecoder, TwoDimensionalDataEndingWithEofbLeavesTheRestWhite) {
  const devicesim::PageImage picture = devicesim::BlackAndWhite(page_testing::TextLikePicture(60, 10));
  const std::string strip = devicesim::EncodeMmrPage(picture);  // rows, then EOFB
  std::string expected;
  for (std::uint32_t y = 0; y < 10; ++y) {
    // 60 pixels fill 8 bytes, padding white, as the source's 32-bit rows.
    expected.append(reinterpret_cast<const char*>(picture.rows.data()) + y * picture.Stride(), picture.Stride());
  }
  expected += std::string(10 * 8, '\xFF');
  EXPECT_EQ(Decode(strip, CcittDecoder::Mode::Mmr, 20, 60, 8), expected);
}

TEST(CcittDecoder, DataThatEndsEarlyOrIsNoCodeAtAllLeavesWhiteRows) {
  for (const std::string& strip : {std::string(), std::string(1000, '\0'), std::string(1000, '\xFF')}) {
    SCOPED_TRACE(strip.size());
    for (auto mode : {CcittDecoder::Mode::Mh, CcittDecoder::Mode::Mr, CcittDecoder::Mode::Mmr})
      EXPECT_EQ(Decode(strip, mode, 5), std::string(5 * kStride, '\xFF'));
  }
  EXPECT_THROW(CcittDecoder(7297, 916, CcittDecoder::Mode::Mh, false), std::invalid_argument);
}

}  // namespace
}  // namespace ccittstrip
