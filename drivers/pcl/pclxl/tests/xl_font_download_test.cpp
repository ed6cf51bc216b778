// Soft font downloads read back: the outline font header reassembled from its blocks holds the
// source file's kept tables, characters carry their outlines and bitmaps, and glyph images.
#include "kodoxl/xl_font_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "pclcommon_testing/font_bytes.h"
#include "xl_test_stream.h"

using namespace kodoxl;
using namespace pcl_tests;

namespace {

// The data blocks of the stream's operators `op` whose last attribute is `attribute`: the
// attribute tag and id, the operator, then the data length tag and its 32-bit length.
std::vector<std::vector<BYTE>> Blocks(const XlStream* stream, BYTE attribute, BYTE op) {
  std::vector<std::vector<BYTE>> blocks;
  const BYTE* b = stream->buffer;
  // i stands on the operator byte, so two bytes must lie before it and the tag and length after
  // it.
  for (int32_t i = 2; i + 6 <= stream->length; ++i) {
    if (b[i - 2] != 0xF8 || b[i - 1] != attribute || b[i] != op || b[i + 1] != 0xFA) continue;
    const uint32_t length =
        uint32_t(b[i + 2]) | uint32_t(b[i + 3]) << 8 | uint32_t(b[i + 4]) << 16 | uint32_t(b[i + 5]) << 24;
    // The sum is taken in 64 bits so that a huge length cannot wrap. A match whose data would pass
    // the end is a chance one, and the search goes on.
    if (i + 6 + int64_t(length) > stream->length) continue;
    blocks.emplace_back(b + i + 6, b + i + 6 + length);
    // With the loop's own step this lands on the first byte after the data, so the block's
    // contents are not searched for operators.
    i += 5 + int32_t(length);
  }
  return blocks;
}

// The test's own view of a face's directory: tag -> (offset, length).
std::map<uint32_t, std::pair<uint32_t, uint32_t>> Tables(const std::vector<BYTE>& file, std::size_t directory) {
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> tables;
  // Records of 16 bytes follow the 12-byte directory head: tag, checksum, offset, length. Offsets
  // count from the start of the file, also for a collection member.
  for (std::size_t i = 0; i < Be16(&file[directory + 4]); ++i) {
    const BYTE* r = &file[directory + 12 + 16 * i];
    tables[Be32(r)] = {Be32(r + 8), Be32(r + 12)};
  }
  return tables;
}

// Writes one header, joins its blocks and walks the result as the printer would: fixed part, GT
// segment, closing segment. expectedTables leaves out the gdir entry that the writer adds.
void CheckOutlineHeader(const std::vector<BYTE>& file, uint32_t directory, std::size_t expectedTables) {
  const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), file.size());
  XlSoftFontSlot slot{};
  slot.uniq = 0x2A;
  // This flag gives the name its b suffix; the other tests get i from 0x4000 and n from no flag.
  // The uniq value appears in hex.
  slot.flags = 0x2000;
  slot.glyphCount = 1234;
  std::strcpy(slot.faceName, "Arial");
  auto stream = xl_tests::KeptStream();
  ASSERT_TRUE(WriteXlOutlineFontHeader(stream.get(), slot, image, directory));
  const auto lines = xl_tests::Listing(stream.get()).lines;
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "BeginFontHeader FontName=\"OT:2A:Arial:b\" FontFormat=0");
  EXPECT_EQ(lines.back(), "EndFontHeader");

  const auto blocks = Blocks(stream.get(), 0xA7, 0x50);
  // Between the begin and end lines, each operator must carry one block.
  ASSERT_EQ(blocks.size(), lines.size() - 2);
  std::vector<BYTE> header;
  // Blocks are cut by size and a table may span several, so they are joined before anything is
  // parsed.
  for (const auto& block : blocks) {
    EXPECT_LE(block.size(), 32768u);
    header.insert(header.end(), block.begin(), block.end());
  }
  // The last two bytes are the glyph count, high byte first: 1234 is 0x04D2.
  EXPECT_EQ(std::vector<BYTE>(header.begin(), header.begin() + 8), (std::vector<BYTE>{0, 0, 0, 1, 1, 0, 0x04, 0xD2}));
  ASSERT_EQ(header[8], 'G');
  ASSERT_EQ(header[9], 'T');
  const uint32_t gtSize = Be32(&header[10]);
  // 8 fixed bytes, then 6 for the segment's id and size, its data, and 6 for the closing segment
  // with id FFFF and size zero.
  ASSERT_EQ(header.size(), 8 + 6 + gtSize + 6);
  EXPECT_EQ(std::vector<BYTE>(header.end() - 6, header.end()), (std::vector<BYTE>{0xFF, 0xFF, 0, 0, 0, 0}));

  // The segment is a font of its own: its directory names the kept tables, each holding the
  // source's bytes.
  const BYTE* gt = &header[14];
  EXPECT_EQ(Be32(gt), Be32(&file[directory]));
  const uint16_t count = Be16(gt + 4);
  ASSERT_EQ(count, expectedTables + 1);
  EXPECT_EQ(Be32(gt + 12), pcl::TrueTypeTag("gdir"));
  const auto source = Tables(file, directory);
  // Entry 0 is gdir, which has no counterpart in the source file, so the comparison starts at 1.
  for (uint16_t i = 1; i < count; ++i) {
    const BYTE* r = gt + 12 + 16 * i;
    const uint32_t tag = Be32(r), offset = Be32(r + 8), length = Be32(r + 12);
    ASSERT_TRUE(source.count(tag));
    EXPECT_TRUE(pcl::IsKeptTableTag(tag));
    EXPECT_EQ(length, source.at(tag).second);
    // Offsets in the new directory count from the segment's start, not from the header's.
    ASSERT_LE(offset + length, gtSize);
    EXPECT_TRUE(std::equal(gt + offset, gt + offset + length, file.begin() + source.at(tag).first)) << std::hex << tag;
  }
}

TEST(XlFontDownloadTest, OutlineHeadersHoldTheSourceFilesKeptTables) {
  CheckOutlineHeader(ReadFontFile(kLiberationSans), 0, 7);
  // A collection member: its tables from the whole file, hmtx in several blocks.
  const std::vector<BYTE> noto = ReadFontFile(kNotoCjk);
  // A collection's directory offsets start at byte 12, 4 bytes each, so byte 16 holds the second
  // member's.
  CheckOutlineHeader(noto, Be32(&noto[16]), 4);

  XlSoftFontSlot slot{};
  auto stream = xl_tests::KeptStream();
  const int32_t before = stream->length;
  // The first 4096 bytes still hold the member's directory offset but cannot supply its tables.
  // The refusal has to come before the first write, as the unchanged length shows.
  const std::vector<BYTE> cut(noto.begin(), noto.begin() + 4096);
  EXPECT_FALSE(
      WriteXlOutlineFontHeader(stream.get(), slot, pcl::WholeFontImage(cut.data(), cut.size()), Be32(&cut[16])));
  EXPECT_EQ(stream->length, before);
}

// One character sequence takes a simple glyph, a composite and an index the font lacks. The
// refused one must add no block, which the final count of two plus the components confirms.
TEST(XlFontDownloadTest, OutlineCharactersWithTheirComponents) {
  const std::vector<BYTE> file = ReadFontFile(kLiberationSans);
  const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), file.size());
  auto stream = xl_tests::KeptStream();
  XlSoftFontSlot slot{};
  slot.uniq = 1;
  std::strcpy(slot.faceName, "Arial");
  XlBeginChar(stream.get(), slot);
  ASSERT_TRUE(WriteXlOutlineChar(stream.get(), image, 0, 36, 36));
  // The first composite glyph of the font.
  uint32_t composite = 0;
  for (uint32_t id = 37; composite == 0 && id < 2000; ++id) {
    // A glyph starts with its contour count, and a negative count marks a composite. Empty glyphs
    // have no such bytes, so the length is tested first.
    const auto glyph = pcl::LocateGlyphData(image, 0, id);
    if (glyph && glyph->length > 0 && int16_t(Be16(&file[glyph->offset])) < 0) composite = id;
  }
  ASSERT_NE(composite, 0u);
  // Code 500 differs from the glyph index on purpose, to show that the two are kept apart.
  ASSERT_TRUE(WriteXlOutlineChar(stream.get(), image, 0, 500, composite));
  EXPECT_FALSE(WriteXlOutlineChar(stream.get(), image, 0, 501, 65000));
  XlEndChar(stream.get());

  const auto lines = xl_tests::Listing(stream.get()).lines;
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines.front(), "BeginChar FontName=\"OT:01:Arial:n\"");
  EXPECT_EQ(lines.back(), "EndChar");
  const auto chars = Blocks(stream.get(), 0xA3, 0x53);
  ASSERT_EQ(chars.size(), lines.size() - 2);
  const auto first = pcl::LocateGlyphData(image, 0, 36);
  // Six bytes precede the outline: format, class, a two-byte size and the glyph index. The size
  // counts itself, the index and the outline, hence length + 4.
  ASSERT_EQ(chars[0].size(), first->length + 6);
  EXPECT_EQ(std::vector<BYTE>(chars[0].begin(), chars[0].begin() + 6),
            (std::vector<BYTE>{1, 0, BYTE((first->length + 4) >> 8), BYTE(first->length + 4), 0, 36}));
  EXPECT_TRUE(std::equal(chars[0].begin() + 6, chars[0].end(), file.begin() + first->offset));
  EXPECT_NE(lines[2].find("CharCode=500"), std::string::npos);
  // Each component under its own glyph index, with its own outline.
  const auto at = pcl::LocateGlyphData(image, 0, composite);
  const auto parts = pcl::CompositeGlyphComponents(&file[at->offset], at->length);
  ASSERT_EQ(chars.size(), 2 + parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_NE(lines[3 + i].find("CharCode=" + std::to_string(parts[i])), std::string::npos);
    EXPECT_EQ(Be16(&chars[2 + i][4]), parts[i]);
  }
}

TEST(XlFontDownloadTest, BitmapHeadersCharactersAndGlyphImages) {
  auto stream = xl_tests::KeptStream();
  XlSoftFontSlot slot{};
  slot.uniq = 0xBEEF;
  // The bitmap flag changes the name's prefix from OT to BM.
  slot.flags = kXlBitmapFontFlag | 0x4000;
  slot.glyphCount = 300;
  std::strcpy(slot.faceName, "Face");
  WriteXlBitmapFontHeader(stream.get(), slot, 600);
  const auto header = Blocks(stream.get(), 0xA7, 0x50);
  ASSERT_EQ(header.size(), 3u);
  EXPECT_EQ(header[0], (std::vector<BYTE>{0, 0, 0, 2, 254, 0, 0x01, 0x2C}));
  // The BR segment holds 4 bytes, the resolution twice: 600 is 0x0258.
  EXPECT_EQ(header[1], (std::vector<BYTE>{'B', 'R', 0, 0, 0, 4, 0x02, 0x58, 0x02, 0x58}));
  EXPECT_EQ(header[2], (std::vector<BYTE>{0xFF, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(xl_tests::Listing(stream.get()).lines.front(), "BeginFontHeader FontName=\"BM:BEEF:Face:i\" FontFormat=0");

  // A 10 x 3 glyph whose origin lies 2 left of and 3 above the pen.
  struct {
    GLYPHBITS head;
    // GLYPHBITS ends in a one-byte array; these bytes make room for the 6 that three rows of 10
    // pixels need, 2 bytes a row.
    BYTE more[5];
  } glyph{};
  glyph.head.ptlOrigin = {-2, -3};
  glyph.head.sizlBitmap = {10, 3};
  const BYTE rows[6] = {0xFF, 0xC0, 0x81, 0x40, 0x00, 0x80};
  std::memcpy(glyph.head.aj, rows, 6);
  auto chars = xl_tests::KeptStream();
  ASSERT_TRUE(WriteXlBitmapChar(chars.get(), 65, &glyph.head));
  const auto data = Blocks(chars.get(), 0xA3, 0x53);
  ASSERT_EQ(data.size(), 1u);
  // After the format and class come the left offset -2 as FFFE, the top offset with its sign
  // turned to 3, then width, height and the unpadded rows.
  EXPECT_EQ(data[0], (std::vector<BYTE>{0, 0, 0xFF, 0xFE, 0, 3, 0, 10, 0, 3, 0xFF, 0xC0, 0x81, 0x40, 0x00, 0x80}));

  auto images = xl_tests::KeptStream();
  // The pen at (100,200) plus the origin (-2,-3) gives the cursor (98,197). Image rows are padded
  // to 4 bytes, so the three take 12, where the character block took 6.
  ASSERT_TRUE(WriteXlGlyphImage(images.get(), &glyph.head, 100, 200));
  const auto listing = xl_tests::Listing(images.get());
  EXPECT_EQ(listing.lines,
            (std::vector<std::string>{
                "SetCursor Point=(98,197)",
                "BeginImage ColorMapping=0 ColorDepth=0 SourceWidth=10 SourceHeight=3 DestinationSize=(10,3)",
                "ReadImage StartLine=0 BlockHeight=3 CompressMode=0 PadBytesMultiple=4 BlockByteLength=12 data=12",
                "EndImage"}));
  ASSERT_EQ(listing.images.size(), 1u);
  EXPECT_EQ(listing.images[0].rows[1], (std::vector<BYTE>{0x81, 0x40}));

  // A glyph of zero width has nothing to draw, and both writers report that by returning false.
  glyph.head.sizlBitmap = {0, 3};
  EXPECT_FALSE(WriteXlBitmapChar(chars.get(), 66, &glyph.head));
  EXPECT_FALSE(WriteXlGlyphImage(images.get(), &glyph.head, 0, 0));
}

}  // namespace
