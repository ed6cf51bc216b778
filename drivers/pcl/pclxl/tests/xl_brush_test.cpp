// Brushes: grey levels, mixes as ROP3 codes, hatch and pattern realizations and their downloads
// read back by the independent reader.
#include "kodoxl/xl_brush.h"

#include <gtest/gtest.h>

#include <memory>

#include "platformgdi_testing/kit.h"
#include "xl_test_stream.h"

using namespace kodoxl;
using xl_tests::Listing;

namespace {

// Checks brushes from colour and mix conversion through realization to the operators written for
// them. The pattern tests build a small surface, realize it into the brush's pvRbrush, write the
// result to a kept stream and compare the listing with exact text. Realization has to come before
// a hatch or pattern is selected, while solid brushes need none. The source tests send several
// calls to one stream, so their expected lines also show what an earlier call made unnecessary.
TEST(XlBrushTest, GreyLevelsAndMixes) {
  EXPECT_EQ(XlGreyOfColor(0xFFFFFF), 255);
  // Red is the low byte of a colour. The three values fit shares of 30, 60 and 10 percent of 255
  // with the fraction dropped: 76.5 gives 76, and 25.5 gives 25.
  EXPECT_EQ(XlGreyOfColor(0x0000FF), 76);   // red
  EXPECT_EQ(XlGreyOfColor(0x00FF00), 153);  // green
  EXPECT_EQ(XlGreyOfColor(0xFF0000), 25);   // blue
  EXPECT_EQ(XlGreyOfColor(0), 0);

  // Each byte of the mix gives the same byte of the result: 0x0210 turns 0x10 into FF and 2 into
  // 05. A zero high byte gives FF for 1 and 16, but a bare 13 gives plain 0xF0.
  const struct {
    ULONG mix;
    uint16_t rop3;
  } mixes[] = {{13, 0xF0},       {0x0D0D, 0xF0F0}, {1, 0xFF00},  {0x0101, 0x0000}, {0x0606, 0x5555},
               {0x1007, 0xFF5A}, {0x0B0B, 0xAAAA}, {16, 0xFFFF}, {0x0210, 0x05FF}};
  for (const auto& c : mixes) EXPECT_EQ(MixToRop3(c.mix), c.rop3) << std::hex << c.mix;
}

// A pattern surface in memory.
struct Pattern {
  // The surface points into this vector, so it must not be resized after construction, and a
  // copied Pattern would still point at the first one's rows.
  std::vector<BYTE> bits;
  SURFOBJ surface{};
  Pattern(ULONG format, LONG width, LONG height, LONG delta, std::vector<BYTE> data) : bits(std::move(data)) {
    // Missing bytes become zero, so an empty list makes a blank pattern. This must precede taking
    // data(), since growing the vector can move it.
    bits.resize(std::size_t(delta * height));
    surface.sizlBitmap = {width, height};
    surface.iBitmapFormat = format;
    surface.lDelta = delta;
    surface.pvBits = surface.pvScan0 = bits.data();
    surface.cjBits = ULONG(bits.size());
    surface.fjBitmap = 1;
  }
};

// The hatch index alone decides the rows here: the surface is blank, yet the stream must carry the
// built-in cross. HS_CROSS is 4, and the pattern is defined as 5.
TEST(XlBrushTest, CrossHatchDownloadedAsPatternFiveWithItsPaletteReversed) {
  auto brush = platformgdi_testing::HatchBrush(HS_CROSS, 0x000000, 0xFFFFFF);
  ASSERT_TRUE(brush);
  Pattern pattern(BMF_1BPP, 8, 8, 4, {});
  ULONG palette[2] = {0x000000, 0xFFFFFF};  // black, white
  XLATEOBJ translation{0, XO_TABLE, 0, 0, 2, palette};
  ASSERT_TRUE(RealizeXlBrush(brush.get(), &pattern.surface, &translation, HS_CROSS));
  auto* realized = static_cast<XlBrush*>(brush->pvRbrush);
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(realized->patternId, 5);
  // A hatch stores no rows, so its palette starts at 33; the pattern brush below stores 8 bytes
  // and its palette starts at 41.
  EXPECT_EQ(realized->dataSize, 0);
  EXPECT_EQ(realized->paletteOffset, 33);
  EXPECT_EQ(realized->paletteCount, 2);

  auto stream = xl_tests::KeptStream();
  // With ROP3 0xF0 the 8 x 8 pattern is drawn at four times its size, 32 x 32.
  ASSERT_TRUE(WriteXlHatchPattern(stream.get(), realized, 0xF0));
  const std::vector<std::string> expected = {
      "SetColorSpace ColorSpace=1 PaletteDepth=2 PaletteData=[255 0]",
      "BeginRastPattern ColorMapping=1 ColorDepth=0 SourceWidth=8 SourceHeight=8 DestinationSize=(32,32) "
      "PatternDefineID=5 PatternPersistence=2",
      "ReadRastPattern StartLine=0 BlockHeight=8 CompressMode=0 PadBytesMultiple=1 BlockByteLength=8 data=8",
      "EndRastPattern"};
  EXPECT_EQ(Listing(stream.get()).lines, expected);
  // The stream ends with the 8 row bytes and the one-byte EndRastPattern operator, so the rows
  // begin 9 bytes from the end.
  EXPECT_TRUE(std::equal(kXlHatchRows[4], kXlHatchRows[4] + 8, stream->buffer + stream->length - 9));

  // Other ROP3s keep the pattern at 8 x 8; a four-bit hatch sends four bits a pixel.
  auto other = xl_tests::KeptStream();
  // Depth 1 means four bits a pixel: 64 pixels take 32 bytes, 4 to a row. Row 0 therefore starts
  // 33 bytes from the end and row 1 starts 29 from it.
  realized->colorDepth = 1;
  ASSERT_TRUE(WriteXlHatchPattern(other.get(), realized, 0xCC));
  const auto lines = Listing(other.get()).lines;
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[1].find("ColorDepth=1 SourceWidth=8 SourceHeight=8 DestinationSize=(8,8)"), std::string::npos);
  EXPECT_NE(lines[2].find("BlockByteLength=32 data=32"), std::string::npos);
  EXPECT_EQ(other->buffer[other->length - 33], 0x00);  // the cross's top row: all hatch line
  EXPECT_EQ(other->buffer[other->length - 29], 0x01);  // then a vertical line at the left
  EXPECT_EQ(other->buffer[other->length - 28], 0x11);
}

// HS_DDI_MAX marks a brush without a standard hatch, so the surface's own rows are kept and the
// palette stays in its given order, unlike the hatch above.
TEST(XlBrushTest, PatternBrushesKeepTheirRowsAndPaletteOrder) {
  auto brush = platformgdi_testing::HatchBrush(HS_CROSS, 0, 0xFFFFFF);
  std::vector<BYTE> rows(32);
  // Even rows hold 0x81 and odd rows 0x02, as the shifted top bit falls off. The other three bytes
  // of each row are padding.
  for (int y = 0; y < 8; ++y) rows[std::size_t(y) * 4] = BYTE(0x81 << (y % 2));
  Pattern pattern(BMF_1BPP, 8, 8, 4, rows);
  ULONG palette[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ translation{0, XO_TABLE, 0, 0, 2, palette};
  ASSERT_TRUE(RealizeXlBrush(brush.get(), &pattern.surface, &translation, HS_DDI_MAX));
  const auto* realized = static_cast<const XlBrush*>(brush->pvRbrush);
  EXPECT_EQ(realized->patternId, 10);
  // One byte is kept from each 4-byte row, giving 8 in all.
  EXPECT_EQ(realized->dataSize, 8);
  EXPECT_EQ(realized->paletteOffset, 41);
  EXPECT_EQ(realized->bitmapFlags, 1);
  for (int y = 0; y < 8; ++y) EXPECT_EQ(XlBrushRows(realized)[y], rows[std::size_t(y) * 4]);

  auto stream = xl_tests::KeptStream();
  ASSERT_TRUE(DownloadXlPattern(stream.get(), realized, 0xF0));
  const std::vector<std::string> expected = {
      "SetColorSpace ColorSpace=1 PaletteDepth=2 PaletteData=[0 255]",
      "BeginRastPattern ColorMapping=1 ColorDepth=0 SourceWidth=8 SourceHeight=8 DestinationSize=(32,32) "
      "PatternDefineID=10 PatternPersistence=2",
      "ReadRastPattern StartLine=0 BlockHeight=8 CompressMode=0 PadBytesMultiple=1 BlockByteLength=8 data=8",
      "EndRastPattern"};
  EXPECT_EQ(Listing(stream.get()).lines, expected);

  // A 24-bit pattern becomes grey bytes and has no palette.
  Pattern colour(BMF_24BPP, 2, 1, 8, {0, 0, 255, 255, 255, 255});
  // The same brush is realized again, so the pointer is fetched anew before its fields are read.
  // The pixels are stored blue first: red, then white, giving grey 76 and 255.
  ASSERT_TRUE(RealizeXlBrush(brush.get(), &colour.surface, &translation, HS_DDI_MAX));
  realized = static_cast<const XlBrush*>(brush->pvRbrush);
  EXPECT_EQ(realized->colorDepth, 2);
  EXPECT_EQ(realized->paletteCount, 0);
  EXPECT_EQ(XlBrushRows(realized)[0], 76);
  EXPECT_EQ(XlBrushRows(realized)[1], 255);
}

TEST(XlBrushTest, SolidAndUnsupportedBrushes) {
  auto solid = platformgdi_testing::SolidBrush(0x123456);
  Pattern pattern(BMF_1BPP, 8, 8, 4, {});
  // A solid brush succeeds with nothing realized, even without a colour translation.
  EXPECT_TRUE(RealizeXlBrush(solid.get(), &pattern.surface, nullptr, HS_DDI_MAX));
  EXPECT_EQ(solid->pvRbrush, nullptr);

  auto brush = platformgdi_testing::HatchBrush(HS_CROSS, 0, 0xFFFFFF);
  Pattern rle(BMF_4RLE, 8, 8, 4, {});
  brush->pvRbrush = &pattern;  // a stale realization is cleared
  EXPECT_FALSE(RealizeXlBrush(brush.get(), &rle.surface, nullptr, HS_DDI_MAX));
  EXPECT_EQ(brush->pvRbrush, nullptr);
  // A row step shorter than the pattern's rows is refused.
  Pattern narrow(BMF_8BPP, 8, 2, 4, {});
  // Eight pixels of 8 bits need 8 bytes a row, but the step is 4.
  EXPECT_FALSE(RealizeXlBrush(brush.get(), &narrow.surface, nullptr, HS_DDI_MAX));

  // 257 palette entries are one more than an eight-bit index can reach.
  XlBrush tooManyColours{8, 8, 0, 0, 0, 257, 33, 10};
  auto stream = xl_tests::KeptStream();
  EXPECT_FALSE(DownloadXlPattern(stream.get(), &tooManyColours, 0xF0));
}

// One stream and one page state serve all the calls, so the line numbers checked at the end run
// through every brush and pen in order.
TEST(XlBrushSourceTest, SolidNullAndPatternBrushesAndPens) {
  auto devmode = std::make_unique<pcl::PclDevmode>();
  XlPageState& state = XlPageStateOf(*devmode);
  ResetXlPageState(state);
  BYTE greySpaceSet = 0;
  int32_t lastSolidColor = 0;
  // Holds references to the two locals, which is how lastSolidColor can be checked after a call.
  const XlSheetColor sheet{greySpaceSet, lastSolidColor};
  auto stream = xl_tests::KeptStream();
  auto white = platformgdi_testing::SolidBrush(0xFFFFFF);
  auto red = platformgdi_testing::SolidBrush(0x0000FF);
  ASSERT_TRUE(SetXlBrush(stream.get(), state, sheet, white.get(), 0xF0));
  ASSERT_TRUE(SetXlBrush(stream.get(), state, sheet, white.get(), 0xF0));  // in force: nothing
  ASSERT_TRUE(SetXlBrush(stream.get(), state, sheet, red.get(), 0xF0));
  EXPECT_EQ(lastSolidColor, 0x0000FF);
  ASSERT_TRUE(SetXlBrush(stream.get(), state, sheet, nullptr, 0xF0));
  // No grey level equals -1, so the next solid brush cannot be taken for the one in force.
  EXPECT_EQ(state.brushGrey, -1);

  auto hatch = platformgdi_testing::HatchBrush(HS_CROSS, 0, 0xFFFFFF);
  auto unrealized = platformgdi_testing::HatchBrush(HS_CROSS, 0, 0xFFFFFF);
  Pattern pattern(BMF_1BPP, 8, 8, 4, {});
  ULONG palette[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ translation{0, XO_TABLE, 0, 0, 2, palette};
  ASSERT_TRUE(RealizeXlBrush(hatch.get(), &pattern.surface, &translation, HS_CROSS));
  ASSERT_TRUE(SetXlBrush(stream.get(), state, sheet, hatch.get(), 0xCC));
  // An unrealized hatch fails and writes nothing: the line after the hatch's selection is already
  // the null pen's.
  EXPECT_FALSE(SetXlBrush(stream.get(), state, sheet, unrealized.get(), 0xCC));
  ASSERT_TRUE(SetXlPen(stream.get(), nullptr, 0xCC));
  ASSERT_TRUE(SetXlPen(stream.get(), red.get(), 0xCC));
  ASSERT_TRUE(SetXlPen(stream.get(), hatch.get(), 0xCC));
  const auto lines = xl_tests::Listing(stream.get()).lines;
  // Four lines for the solid and null brushes, five for the hatch brush, one each for the null and
  // red pens, and five for the hatch pen, which downloads its pattern again.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"SetColorSpace ColorSpace=1", "SetBrushSource GrayLevel=255",
                                      "SetBrushSource GrayLevel=76", "SetBrushSource NullBrush=0"}));
  EXPECT_EQ(lines[4], "SetColorSpace ColorSpace=1 PaletteDepth=2 PaletteData=[255 0]");
  EXPECT_EQ(lines[8], "SetBrushSource PatternSelectID=5");
  EXPECT_EQ(lines[9], "SetPenSource NullPen=0");
  EXPECT_EQ(lines[10], "SetPenSource GrayLevel=76");
  EXPECT_EQ(lines[15], "SetPenSource PatternSelectID=5");
}

// elWidth is a union: geometric lines use its float member, cosmetic ones its integer member. A
// miter limit of 0.5 comes out as 1, and style lengths 3 and 1 as dashes of 75 and 25.
TEST(XlBrushSourceTest, LineAttributes) {
  FLOAT_LONG styles[3] = {};
  styles[0].l = 3;
  styles[1].l = 1;
  LINEATTRS geometric{LA_GEOMETRIC, JOIN_ROUND, ENDCAP_SQUARE, {}, 0.5f, 0, nullptr, {}};
  geometric.elWidth.e = 5.0f;
  LINEATTRS styled{LA_STYLED, 0, 0, {}, 0, 2, styles, {}};
  styled.elWidth.l = 1;
  LINEATTRS alternate{LA_ALTERNATE, 0, 0, {}, 0, 0, nullptr, {}};
  alternate.elWidth.l = 1;
  // Points at the last, zero entry, a style whose total length is zero. Together with the
  // alternate line it adds just a width of 1 and a solid line.
  LINEATTRS noLength{LA_STYLED, 0, 0, {}, 0, 1, styles + 2, {}};
  noLength.elWidth.l = 2;
  auto stream = xl_tests::KeptStream();
  for (const LINEATTRS* attributes : {&geometric, &styled, &alternate, &noLength})
    SetXlLineAttributes(stream.get(), attributes, nullptr);
  EXPECT_EQ(xl_tests::Listing(stream.get()).lines,
            (std::vector<std::string>{
                "SetLineDash SolidLine=0", "SetLineJoin LineJoinStyle=1", "SetLineCap LineCapStyle=2",
                "SetMiterLimit MiterLength=1", "SetPenWidth PenWidth=5", "SetPenWidth PenWidth=1",
                "SetLineDash LineDashStyle=[75 25]", "SetPenWidth PenWidth=1", "SetLineDash SolidLine=0"}));
}

}  // namespace
