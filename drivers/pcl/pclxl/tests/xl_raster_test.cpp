// Images: the run-length encoder against the reader's decoder, the rows of the engine's bitmap
// formats, equal rows sent once, and regions that leave the bitmap.
#include "kodoxl/xl_raster.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "kodoxl/xl_drawing_operators.h"
#include "platformgdi_testing/kit.h"
#include "xl_test_stream.h"

using namespace kodoxl;
using xl_tests::Listing;

namespace {

// Encodes data as rows of rowLength bytes. The number of rows is worked out from the size, so the
// data should be a whole number of rows.
std::vector<BYTE> Compress(const std::vector<BYTE>& data, uint32_t rowLength, uint32_t limit = 1 << 16) {
  std::vector<BYTE> out(limit);
  const int32_t size = CompressXlRle(data.data(), out.data(), limit, rowLength, uint32_t(data.size() / rowLength));
  // A negative size means the output did not fit. It is turned into an empty vector, which cannot
  // be mistaken for a result because the tests here do not encode empty data.
  if (size < 0) return {};
  out.resize(std::size_t(size));
  return out;
}

// A run of n bytes is written as 257 - n and the byte, so 8 equal bytes give 249. A literal
// stretch is written as its length less one and the bytes. Runs end at 127: 128 equal bytes become
// a run of 127 (130) and a single literal, and 129 a run of 127 and a run of 2 (255).
TEST(XlRleTest, RunsAndLiteralsOfARow) {
  const struct {
    std::vector<BYTE> row;
    std::vector<BYTE> encoded;
  } cases[] = {
      {std::vector<BYTE>(8, 0x5A), {249, 0x5A}},     {{1, 2, 2, 3}, {0, 1, 255, 2, 0, 3}},
      {std::vector<BYTE>(127, 7), {130, 7}},         {std::vector<BYTE>(128, 7), {130, 7, 0, 7}},
      {std::vector<BYTE>(129, 7), {130, 7, 255, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(Compress(c.row, uint32_t(c.row.size())), c.encoded) << c.row.size();
  // Rows are encoded each on its own: no run crosses from one into the next.
  EXPECT_EQ(Compress(std::vector<BYTE>(8, 0), 4), (std::vector<BYTE>{253, 0, 253, 0}));
}

// The limit itself may not be reached: the output has to be at least one byte shorter. Eight bytes
// without a run take 16, two for each, and so need a limit of 17; a run of eight takes 2 and needs
// 3.
TEST(XlRleTest, FailsRatherThanReachTheLimit) {
  const std::vector<BYTE> varied = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(Compress(varied, 8, 8).empty());
  EXPECT_EQ(Compress(varied, 8, 17).size(), 16u);
  EXPECT_TRUE(Compress(varied, 8, 16).empty());  // 16 bytes would reach it
  EXPECT_EQ(Compress(std::vector<BYTE>(8, 9), 8, 3).size(), 2u);
  EXPECT_TRUE(Compress(std::vector<BYTE>(8, 9), 8, 2).empty());
}

// A one-bit image of photo-like rows (long runs, noise, repeats) through the stream: the reader's
// decoding of the run-length data gives the rows sent.
TEST(XlRleTest, RowsDecodedByTheReaderEqualRowsSent) {
  // A fixed seed, so the rows are the same on each run and a failure can be repeated.
  std::mt19937 random(7);
  // 40 bytes is a multiple of 4, so the padding announced to the reader adds nothing to a row.
  constexpr uint32_t kWidthBytes = 40, kRows = 60;
  std::vector<BYTE> rows(kWidthBytes * kRows);
  // The inner loop advances i, and a run is at least 1 long, so the loop ends. Runs of up to 200
  // bytes pass over several rows of 40, which the encoder has to cut at the row ends.
  for (uint32_t i = 0; i < rows.size();) {
    const uint32_t run = 1 + random() % (i % 3 == 0 ? 200 : 4);
    const BYTE value = BYTE(random() % 3 == 0 ? 0 : random());
    for (uint32_t k = 0; k < run && i < rows.size(); ++k, ++i) rows[i] = value;
  }
  std::vector<BYTE> packed(rows.size());
  // The output limit is the size of the input, so the check below also requires that the rows
  // really became smaller.
  const int32_t size = CompressXlRle(rows.data(), packed.data(), uint32_t(rows.size()), kWidthBytes, kRows);
  ASSERT_GT(size, 0);
  auto stream = xl_tests::KeptStream();
  // The width is given in pixels, and at one bit each 40 bytes are 320 of them. Begin, read, data
  // and end must follow in this order for the reader to join the data to its image.
  XlBeginImage(stream.get(), 0, 0, kWidthBytes * 8, kRows, kWidthBytes * 8, kRows);
  XlReadImage(stream.get(), kRows, 1, 4, uint32_t(size));
  XlWriteEmbeddedData(stream.get(), packed.data(), uint32_t(size));
  XlEndImage(stream.get());
  const auto listing = Listing(stream.get());
  ASSERT_EQ(listing.images.size(), 1u);
  ASSERT_EQ(listing.images[0].rows.size(), kRows);
  for (uint32_t r = 0; r < kRows; ++r)
    EXPECT_EQ(listing.images[0].rows[r],
              std::vector<BYTE>(rows.begin() + r * kWidthBytes, rows.begin() + (r + 1) * kWidthBytes))
        << r;
}

// A bitmap in memory as the engine describes one.
struct Bitmap {
  // The surface points into this vector. If its contents are replaced, pvScan0 has to be set
  // again, as the 16-bit and 32-bit tests do, and a copied Bitmap would still point at the first
  // one's bits.
  std::vector<BYTE> bits;
  SURFOBJ surface{};
  Bitmap(ULONG format, LONG width, LONG height, LONG delta) : bits(std::size_t(delta * height)) {
    surface.sizlBitmap = {width, height};
    surface.iBitmapFormat = format;
    surface.lDelta = delta;
    // The first scan line is at the start of the buffer and the delta is positive, so rows lie top
    // down.
    surface.pvBits = surface.pvScan0 = bits.data();
    surface.cjBits = ULONG(bits.size());
  }
};

TEST(XlImageTest, EqualRowsAreSentOnceAndStretched) {
  // Two pixels of 3 bytes make 6, and a scan line is padded to a multiple of 4, hence a delta of
  // 8.
  Bitmap bitmap(BMF_24BPP, 2, 2, 8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      BYTE* p = bitmap.bits.data() + y * 8 + x * 3;
      p[0] = 0;  // blue
      p[1] = 0;
      p[2] = 255;  // red
    }
  auto stream = xl_tests::KeptStream();
  // Both rows are the same, so one is sent: SourceHeight is 1 while the destination keeps its full
  // 100 by 100, and the printer stretches the row over it.
  ASSERT_TRUE(WriteXlImage(stream.get(), &bitmap.surface, nullptr, {10, 20, 110, 120}, {0, 0, 2, 2}));
  const std::vector<std::string> expected = {
      "SetColorSpace ColorSpace=1", "SetCursor Point=(10,20)",
      "BeginImage ColorMapping=0 ColorDepth=2 SourceWidth=2 SourceHeight=1 DestinationSize=(100,100)",
      "ReadImage StartLine=0 BlockHeight=1 CompressMode=0 PadBytesMultiple=4 BlockByteLength=4 data=4", "EndImage"};
  EXPECT_EQ(Listing(stream.get()).lines, expected);
  // The grey of pure red.
  const BYTE* data = stream->buffer + stream->length - 1 - 4;
  // EndImage is the last byte of the stream and the four data bytes stand before it: two pixels of
  // 3 * 255 / 10 = 76, then two bytes of padding.
  EXPECT_EQ(data[0], 76);
  EXPECT_EQ(data[1], 76);
}

// The region starts inside a byte, so the columns must be shifted to the row's start, and the rows
// are taken from the bottom up at the same time.
TEST(XlImageTest, OneBitColumnsFromTheRegionsLeftAndRowsUpward) {
  Bitmap bitmap(BMF_1BPP, 20, 3, 4);
  const BYTE rows[3][4] = {{0xF0, 0x0F, 0xA5, 0}, {0x12, 0x34, 0x56, 0}, {0xFF, 0x00, 0x81, 0}};
  for (int y = 0; y < 3; ++y) std::copy(rows[y], rows[y] + 4, bitmap.bits.begin() + y * 4);
  // Pixel value 0 is black and 1 is white, which reaches the stream as the two palette greys 0 and
  // 255. The bits themselves are sent unchanged.
  ULONG table[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ translation{0, XO_TABLE, 0, 0, 2, table};
  auto stream = xl_tests::KeptStream();
  // Columns 3 to 19; a target whose bottom is above its top takes the rows upward.
  ASSERT_TRUE(WriteXlImage(stream.get(), &bitmap.surface, &translation, {0, 30, 17, 0}, {3, 0, 20, 3}));
  const auto listing = Listing(stream.get());
  ASSERT_EQ(listing.lines.size(), 5u);
  EXPECT_EQ(listing.lines[0], "SetColorSpace ColorSpace=1 PaletteDepth=2 PaletteData=[0 255]");
  EXPECT_EQ(listing.lines[2],
            "BeginImage ColorMapping=1 ColorDepth=0 SourceWidth=17 SourceHeight=3 DestinationSize=(17,30)");
  ASSERT_EQ(listing.images.size(), 1u);
  ASSERT_EQ(listing.images[0].rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The first row sent is the bitmap's last, 2.
    const int y = 2 - i;
    // The source bits from column 3 on, shifted to the row's start (17 bits in 3 bytes).
    const uint32_t source = uint32_t(rows[y][0]) << 24 | uint32_t(rows[y][1]) << 16 | uint32_t(rows[y][2]) << 8;
    // The shift by 3 drops the columns left of the region, and the mask keeps 17 bits so that the
    // rest of the third byte is 0. Row 0, F0 0F A5, becomes 80 7D 00.
    const uint32_t shifted = (source << 3) & 0xFFFF8000u;
    EXPECT_EQ(listing.images[0].rows[i],
              (std::vector<BYTE>{BYTE(shifted >> 24), BYTE(shifted >> 16), BYTE(shifted >> 8)}))
        << i;
  }
}

TEST(XlImageTest, RegionsBeyondTheBitmapAreClippedAndEmptyOnesSendNothing) {
  Bitmap bitmap(BMF_8BPP, 4, 4, 4);
  for (std::size_t i = 0; i < bitmap.bits.size(); ++i) bitmap.bits[i] = BYTE(i);
  auto stream = xl_tests::KeptStream();
  // The length of a stream that holds no image yet, used below as the mark for nothing sent.
  const int32_t header = stream->length;
  ASSERT_TRUE(WriteXlImage(stream.get(), &bitmap.surface, nullptr, {0, 0, 50, 50}, {2, 1, 40, 90}));
  const auto lines = Listing(stream.get()).lines;
  ASSERT_EQ(lines.size(), 4u);  // no palette without a translation
  // The source is cut to columns 2 and 3 and rows 1 to 3. The destination is not reduced with it
  // and stays 50 by 50.
  EXPECT_EQ(lines[1], "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=2 SourceHeight=3 DestinationSize=(50,50)");

  auto empty = xl_tests::KeptStream();
  // Three kinds of empty region: no height, wholly to the right of the bitmap, and wholly above
  // and left of it. They succeed without output, while the unsupported format and the short delta
  // below return false.
  for (RECTL region : {RECTL{0, 2, 4, 2}, RECTL{5, 0, 9, 4}, RECTL{-9, -9, -1, -1}})
    EXPECT_TRUE(WriteXlImage(empty.get(), &bitmap.surface, nullptr, {0, 0, 10, 10}, region));
  EXPECT_EQ(empty->length, header);

  bitmap.surface.iBitmapFormat = BMF_4RLE;
  EXPECT_FALSE(WriteXlImage(empty.get(), &bitmap.surface, nullptr, {0, 0, 10, 10}, {0, 0, 4, 4}));
  bitmap.surface.iBitmapFormat = BMF_8BPP;
  bitmap.surface.lDelta = 2;  // shorter than a row of the bitmap
  EXPECT_FALSE(WriteXlImage(empty.get(), &bitmap.surface, nullptr, {0, 0, 10, 10}, {0, 0, 4, 4}));
  // The refused calls must not have begun an image either, so the length is still that of the new
  // stream.
  EXPECT_EQ(empty->length, header);
}

TEST(XlImageTest, SixteenAndThirtyTwoBitPixelsBecomeGrey) {
  // 16 bits through the translation's colours; 32 bits by their blue, green, red bytes.
  Bitmap wide(BMF_16BPP, 2, 2, 4);
  // Four pixels of two bytes, low byte first: 0 and 1 in the first row, 1 and 0 in the second.
  // Value 0 is white in the table and 1 is red, so the greys are 255, 76 and then 76, 255, each
  // row padded to 4 bytes.
  wide.bits = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00};
  // Assigning to the vector may move its storage, so the surface is pointed at it again.
  wide.surface.pvScan0 = wide.bits.data();
  ULONG table[2] = {0xFFFFFF, 0x0000FF};
  XLATEOBJ translation{0, XO_TABLE, 0, 0, 2, table};
  XlImageRows image;
  ASSERT_TRUE(ReadXlImageRows(&wide.surface, &translation, {0, 0, 2, 2}, false, image));
  EXPECT_EQ(image.rows, 2);
  EXPECT_EQ(image.data, (std::vector<BYTE>{255, 76, 0, 0, 76, 255, 0, 0}));

  Bitmap deep(BMF_32BPP, 1, 2, 4);
  // One pure green and one pure blue pixel: 6 * 255 / 10 = 153 and 255 / 10 = 25, with the
  // fraction dropped. The same image object is used again, so the earlier rows must be replaced
  // and not added to.
  deep.bits = {0, 255, 0, 0, 255, 0, 0, 0};
  deep.surface.pvScan0 = deep.bits.data();
  ASSERT_TRUE(ReadXlImageRows(&deep.surface, nullptr, {0, 0, 1, 2}, false, image));
  EXPECT_EQ(image.data, (std::vector<BYTE>{153, 0, 0, 0, 25, 0, 0, 0}));
}

// 24-bit rows of white and black stretches beside colours, read from any column: each pixel's grey
// (3 R + 6 G + B) / 10 in the row's place, the row's padding 0.
TEST(XlImageTest, TwentyFourBitRowsAreTheGreysOfTheirPixels) {
  // 45 pixels take 135 bytes, padded to the 136 used as the delta.
  constexpr LONG kWidth = 45;
  Bitmap bitmap(BMF_24BPP, kWidth, 2, 136);
  unsigned v = 99;
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < kWidth; ++x) {
      // Unsigned overflow wraps by definition, so these pseudo-random colours are the same on
      // every run and platform with a 32-bit unsigned.
      v = v * 1103515245 + 12345;
      // Columns 0 to 16 are white, 17 to 28 black and the rest coloured. The lengths are odd on
      // purpose of the test's start columns: the changes fall at different places in the row as
      // left varies.
      const BYTE level = x < 17 ? 255 : x < 29 ? 0 : BYTE(v >> 24);
      BYTE* p = bitmap.bits.data() + y * 136 + x * 3;
      p[0] = level, p[1] = x < 29 ? level : BYTE(v >> 16), p[2] = x < 29 ? level : BYTE(v >> 8);
    }
  for (LONG left : {0L, 3L, 9L}) {
    XlImageRows image;
    ASSERT_TRUE(ReadXlImageRows(&bitmap.surface, nullptr, {left, 0, kWidth, 2}, false, image));
    ASSERT_EQ(image.rows, 2) << left;
    // Starts as zeros, so whatever the loop does not fill is expected as padding. From column 3 a
    // row has 42 pixels and two bytes of padding; from column 9 it has 36 and none.
    std::vector<BYTE> expected(image.rowLength * 2, 0);
    for (LONG y = 0; y < 2; ++y)
      for (LONG x = left; x < kWidth; ++x) {
        const BYTE* p = bitmap.bits.data() + y * 136 + x * 3;
        expected[std::size_t(y) * image.rowLength + std::size_t(x - left)] = BYTE((3 * p[2] + 6 * p[1] + p[0]) / 10);
      }
    EXPECT_EQ(image.data, expected) << left;
  }
}

// Keeps whole lines that begin with the prefix, in their order. A short prefix gathers a family:
// SetClip matches both SetClipToPage and SetClipRectangle.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const char* prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// A 4 x 4 bitmap of distinct 8-bit pixels, and a page state with nothing in force.
struct DrawFixture {
  Bitmap bitmap{BMF_8BPP, 4, 4, 4};
  std::unique_ptr<pcl::PclDevmode> devmode = std::make_unique<pcl::PclDevmode>();
  // Refers into the DEVMODE above, so that member has to be declared, and so built, before this
  // one.
  XlPageState& state = XlPageStateOf(*devmode);
  DrawFixture() {
    // Sixteen different values, so no two rows are equal. Equal rows would be sent once, and the
    // source heights expected by the tests would no longer be the heights drawn.
    for (std::size_t i = 0; i < bitmap.bits.size(); ++i) bitmap.bits[i] = BYTE(i);
    ResetXlPageState(state);
  }
};

TEST(XlImageDrawTest, UnbandedAndBandedImagesWithTheirClips) {
  DrawFixture f;
  Bitmap& bitmap = f.bitmap;
  XlPageState& state = f.state;
  auto stream = xl_tests::KeptStream();
  // Unbanded: the clip of the call, then the target's size from the source point.
  ASSERT_TRUE(
      DrawXlImage(stream.get(), state, &bitmap.surface, nullptr, nullptr, {10, 10, 12, 13}, {1, 1}, nullptr, false));
  // A stretch takes the given source rectangle.
  const RECTL all{0, 0, 4, 4};
  // Again without a clip, so the page clip set by the call before is still in force and is not
  // written a second time.
  ASSERT_TRUE(DrawXlImage(stream.get(), state, &bitmap.surface, nullptr, nullptr, {0, 0, 40, 40}, {0, 0}, &all, true));
  // Banded: band 1 is placed 1100 dots down, its rectangular clip with it.
  auto rectangle = platformgdi_testing::MakeClip({{0, 0, 50, 50}});
  ASSERT_TRUE(DrawXlImageBanded(stream.get(), state, &bitmap.surface, rectangle.get(), nullptr, {10, 10, 14, 14},
                                {0, 0}, nullptr, false, 1150));
  // Position 1150 is in band 1, as 1150 / 1100 is 1, so the third image moves from y 10 to 1110
  // and its clip from 0 to 1100. The listing covers all three calls, which gives two clips but
  // three cursors and three images.
  const auto lines = xl_tests::Listing(stream.get()).lines;
  EXPECT_EQ(Matching(lines, "SetClip"), (std::vector<std::string>{"SetClipToPage",
                                                                  "SetClipRectangle BoundingBox=(0,1100,50,1150) "
                                                                  "ClipRegion=0"}));
  EXPECT_EQ(Matching(lines, "SetCursor"), (std::vector<std::string>{"SetCursor Point=(10,10)", "SetCursor Point=(0,0)",
                                                                    "SetCursor Point=(10,1110)"}));
  EXPECT_EQ(Matching(lines, "BeginImage"),
            (std::vector<std::string>{
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=2 SourceHeight=3 DestinationSize=(2,3)",
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=4 SourceHeight=4 DestinationSize=(40,40)",
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=4 SourceHeight=4 DestinationSize=(4,4)"}));
}

// A complex clip is not sent to the printer at all. The image is cut by the clip's rectangles
// instead, and every part is placed as an image of its own.
TEST(XlImageDrawTest, ComplexClipsDrawThePartUnderEachRectangle) {
  DrawFixture f;
  Bitmap& bitmap = f.bitmap;
  XlPageState& state = f.state;
  auto clip = platformgdi_testing::MakeClip({{0, 0, 2, 4}, {3, 0, 4, 2}});
  ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
  auto stream = xl_tests::KeptStream();
  ASSERT_TRUE(DrawXlImageBanded(stream.get(), state, &bitmap.surface, clip.get(), nullptr, {0, 0, 4, 4}, {0, 0},
                                nullptr, false, 0));
  // A stretch to twice the size takes the matching half-size parts of the source.
  auto stretched = xl_tests::KeptStream();
  // The clip is in target coordinates, twice those of the source. Its band (6,0,8,4) is therefore
  // the source part (3,0,4,2): one column and two rows, drawn 2 by 4.
  auto doubled = platformgdi_testing::MakeClip({{0, 0, 4, 8}, {6, 0, 8, 4}});
  const RECTL whole{0, 0, 4, 4};
  ASSERT_TRUE(DrawXlImageBanded(stretched.get(), state, &bitmap.surface, doubled.get(), nullptr, {0, 0, 8, 8}, {0, 0},
                                &whole, true, 0));
  const auto lines = xl_tests::Listing(stream.get()).lines;
  // Shows that the parts were cut by size and position, with no clip operator of any kind in the
  // stream.
  EXPECT_TRUE(Matching(lines, "SetClip").empty());
  // The engine gives the clip as bands: (0,0,2,2), (3,0,4,2), (0,2,2,4).
  EXPECT_EQ(Matching(lines, "SetCursor"),
            (std::vector<std::string>{"SetCursor Point=(0,0)", "SetCursor Point=(3,0)", "SetCursor Point=(0,2)"}));
  EXPECT_EQ(Matching(lines, "BeginImage"),
            (std::vector<std::string>{
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=2 SourceHeight=2 DestinationSize=(2,2)",
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=1 SourceHeight=2 DestinationSize=(1,2)",
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=2 SourceHeight=2 DestinationSize=(2,2)"}));
  EXPECT_EQ(Matching(xl_tests::Listing(stretched.get()).lines, "BeginImage"),
            (std::vector<std::string>{
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=2 SourceHeight=2 DestinationSize=(4,4)",
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=1 SourceHeight=2 DestinationSize=(2,4)",
                "BeginImage ColorMapping=1 ColorDepth=2 SourceWidth=2 SourceHeight=2 DestinationSize=(4,4)"}));
}

}  // namespace
