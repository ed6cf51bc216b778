// Delta-row compression against byte sequences written from the compression method's rules, and
// one-bit images sent as raster graphics, decoded back by the independent reader.
#include "kodo5e/raster_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pclread/pcl5_reader.h"

namespace {

using Bytes = std::vector<BYTE>;
using Lines = std::vector<std::string>;

// The parentheses matter: they choose the count-and-value constructor, while braces would make a
// list of two elements.
Bytes Repeat(std::size_t count, BYTE value) { return Bytes(count, value); }
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct DeltaCase {
  const char* name;
  // CompressDeltaRow gets a single length, taken from row, so seed must be at least as long; in
  // each case below the two are equal.
  Bytes seed, row;
  Bytes expected;
};

TEST(CompressDeltaRow, WritesEachRunOfChangedBytesAsCommands) {
  const Bytes zeros60 = Repeat(60, 0);
  // A command byte holds the number of changed bytes less one in its top three bits and the offset
  // in its low five, so 0x21 is two bytes at offset 1. More than eight changed bytes need another
  // command. An offset of 31 or more puts 31 in the low bits and the rest in extra bytes: 40 is
  // 0xFF, 9 (31 + 9). A byte of 255 calls for one more, so 31 is written 0x1F, 0 and 286 is 0x1F,
  // 255, 0.
  const DeltaCase cases[] = {
      {"one changed byte at the start", {0, 0, 0}, {7, 0, 0}, {0x00, 7}},
      {"trailing unchanged bytes produce nothing", {0, 0, 0, 0}, {0, 5, 6, 0}, {0x21, 5, 6}},
      {"offsets count from the end of the previous run", {0, 0, 0, 0, 0, 0}, {1, 0, 0, 2, 2, 0}, {0x00, 1, 0x22, 2, 2}},
      {"nine changed bytes: eight, then one at offset 0", Repeat(9, 0), Repeat(9, 1),
       Join({{0xE0}, Repeat(8, 1), {0x00, 1}})},
      {"40 unchanged then 20 changed", zeros60, Join({Repeat(40, 0), Repeat(20, 9)}),
       Join({{0xFF, 9}, Repeat(8, 9), {0xE0}, Repeat(8, 9), {0x60}, Repeat(4, 9)})},
      {"offset 31", Repeat(32, 0), Join({Repeat(31, 0), {4}}), {0x1F, 0, 4}},
      {"offset 285", Repeat(286, 0), Join({Repeat(285, 0), {4}}), {0x1F, 254, 4}},
      {"offset 286", Repeat(287, 0), Join({Repeat(286, 0), {4}}), {0x1F, 255, 0, 4}},
  };
  for (const DeltaCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    // Both flags start at the opposite of what is expected, so a call that leaves them unwritten
    // fails the test.
    BOOL identical = TRUE, reserved = TRUE;
    ASSERT_TRUE(kodo5e::CompressDeltaRow(c.seed.data(), c.row.data(), int32_t(c.row.size()), out, identical, reserved));
    EXPECT_FALSE(identical);
    EXPECT_FALSE(reserved);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(CompressDeltaRow, ARowEqualToTheSeedIsFlaggedIdentical) {
  const Bytes row = {1, 2, 3, 4};
  // The stale 9 shows that the call empties the output itself instead of appending to it.
  Bytes out = {9};
  BOOL identical = FALSE, reserved = TRUE;
  ASSERT_TRUE(kodo5e::CompressDeltaRow(row.data(), row.data(), 4, out, identical, reserved));
  EXPECT_TRUE(identical);
  EXPECT_FALSE(reserved);
  EXPECT_TRUE(out.empty());
}

// A one-bit image with its buffer of even-length rows.
struct Image {
  // Members are initialised in this order, and bits takes its size from stride, so stride has to
  // stay declared before it.
  int32_t width, height, stride;
  Bytes bits;
  // The stride is the row's bytes rounded up to an even number: 20 pixels need 3 bytes and get 4,
  // 8 pixels need 1 and get 2. All pixels start at zero.
  Image(int32_t width, int32_t height)
      : width(width), height(height), stride(((width + 7) / 8 + 1) / 2 * 2), bits(std::size_t(stride) * height) {}
  BYTE* Row(int32_t y) { return &bits[std::size_t(y) * stride]; }
};

// The channel's buffered bytes (the tests stay below one buffer) read back.
pclread::Pcl5Listing Sent(const pcl::PclChannel& channel) {
  // An EXPECT, since gtest's fatal assertions cannot be used in a function that returns a value.
  EXPECT_LT(channel.output.count, pcl::kPclOutputSize);
  return pclread::ReadPcl5(std::span<const std::uint8_t>(channel.output.bytes, std::size_t(channel.output.count)));
}

// Clip and target have the same type and the clip comes first, so swapping them would still
// compile.
BOOL Send(pcl::PclChannel& channel, const RECTL& clip, const RECTL& target, Image& image, LONG bandTop = 0) {
  return kodo5e::SendMonoRaster(clip, target, image.bits.data(), image.stride, image.height, channel, image.width,
                                bandTop);
}

TEST(SendMonoRaster, ATallImageGoesDeltaRowCompressedAndDecodesToItself) {
  Image image(20, 4);
  // Twenty pixels fill two and a half bytes. The low four bits of each third byte lie past the
  // width and are zero, which lets the rows be compared as whole bytes further down.
  const BYTE rows[4][3] = {{0, 0, 0}, {0xF0, 0x0F, 0x30}, {0xF0, 0x0F, 0x30}, {0xAA, 0x0F, 0x50}};
  for (int y = 0; y < 4; ++y) std::copy(rows[y], rows[y] + 3, image.Row(y));
  pcl::PclChannel channel{};
  const RECTL target{100, 200, 120, 204};
  ASSERT_TRUE(Send(channel, target, target, image));
  const pclread::Pcl5Listing listing = Sent(channel);
  // Row 1 changes three bytes, so one command byte and three data bytes make 4. Row 2 repeats row
  // 1 and needs no data. Row 3 differs from row 2 in bytes 0 and 2, which can go as 00 AA and 01
  // 50, again 4.
  EXPECT_EQ(listing.lines, (Lines{"ESC *p100X", "ESC *p200Y", "ESC *r4T", "ESC *r20S", "ESC *r1A", "ESC *b3M",
                                  "ESC *b0W data=0",  // a white first row equals the zero seed
                                  "ESC *b4W data=4", "ESC *b0W data=0", "ESC *b4W data=4", "ESC *r0C"}));
  ASSERT_EQ(listing.rasters.size(), 1u);
  ASSERT_EQ(listing.rasters[0].rows.size(), 4u);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(listing.rasters[0].rows[y], Bytes(rows[y], rows[y] + 3)) << "row " << y;
}

TEST(SendMonoRaster, ASingleRowGoesUncompressed) {
  Image image(16, 1);
  image.Row(0)[0] = 0x81, image.Row(0)[1] = 0x7E;
  pcl::PclChannel channel{};
  const RECTL target{0, 5, 16, 6};
  ASSERT_TRUE(Send(channel, target, target, image, 1100));
  const pclread::Pcl5Listing listing = Sent(channel);
  // The band's top is added to the target's: 1100 + 5 gives 1105. The two bytes of data are the
  // row itself, without a command byte.
  EXPECT_EQ(listing.lines, (Lines{"ESC *p0X", "ESC *p1105Y", "ESC *r1T", "ESC *r16S", "ESC *r1A", "ESC *b0M",
                                  "ESC *b2W data=2", "ESC *r0C"}));
  ASSERT_EQ(listing.rasters.size(), 1u);
  EXPECT_EQ(listing.rasters[0].rows, (std::vector<Bytes>{{0x81, 0x7E}}));
}

TEST(SendMonoRaster, AClipRightOfTheTargetShiftsEachRowLeft) {
  Image image(24, 3);
  for (int y = 0; y < 3; ++y) image.Row(y)[0] = BYTE(0x1D + y), image.Row(y)[1] = 0xB6, image.Row(y)[2] = 0x5C;
  pcl::PclChannel channel{};
  const RECTL target{40, 10, 64, 13}, clip{43, 11, 60, 13};  // from bit 3, rows 1 and 2, 17 pixels
  ASSERT_TRUE(Send(channel, clip, target, image));
  const pclread::Pcl5Listing listing = Sent(channel);
  ASSERT_EQ(listing.rasters.size(), 1u);
  const std::vector<Bytes>& rows = listing.rasters[0].rows;
  ASSERT_EQ(rows.size(), 2u);
  for (int r = 0; r < 2; ++r) {
    const BYTE* in = image.Row(r + 1);
    const uint32_t bits = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    // The mask keeps the top 17 of 24 bits. For r = 0 the source is image row 1, 1E B6 5C: shifted
    // left by 3 it is F5B2E0, and masked F5B280.
    const uint32_t expected = (bits << 3) & 0xFFFF80u;  // 17 pixels from bit 3
    // Seventeen pixels need three bytes; a longer row is accepted too, and bits after the 17th
    // pixel are masked out of the comparison.
    ASSERT_GE(rows[r].size(), 3u);
    const uint32_t got = (uint32_t(rows[r][0]) << 16 | uint32_t(rows[r][1]) << 8 | rows[r][2]) & 0xFFFF80u;
    EXPECT_EQ(got, expected) << "row " << r;
  }
  EXPECT_EQ(listing.lines[0], "ESC *p43X");
  EXPECT_EQ(listing.lines[2], "ESC *r2T");
  EXPECT_EQ(listing.lines[3], "ESC *r17S");
}

TEST(SendMonoRaster, AClipOutsideTheTargetSendsAnEmptyTransfer) {
  Image image(8, 2);
  pcl::PclChannel channel{};
  // The rectangles do not meet, yet the call succeeds and still opens and closes a raster, with
  // zero rows, zero width and the position 0, 0 instead of the clip's corner.
  ASSERT_TRUE(Send(channel, RECTL{50, 50, 60, 60}, RECTL{0, 0, 8, 2}, image));
  EXPECT_EQ(Sent(channel).lines,
            (Lines{"ESC *p0X", "ESC *p0Y", "ESC *r0T", "ESC *r0S", "ESC *r1A", "ESC *b3M", "ESC *r0C"}));
}

TEST(SendMonoRaster, AFailedWriteIsReported) {
  Image image(8, 2);
  image.Row(1)[0] = 0xFF;
  pcl::PclChannel lost{};
  lost.bookletPrint = TRUE;  // the layout route without its spool loses every write
  EXPECT_FALSE(Send(lost, RECTL{0, 0, 8, 2}, RECTL{0, 0, 8, 2}, image));
}

}  // namespace
