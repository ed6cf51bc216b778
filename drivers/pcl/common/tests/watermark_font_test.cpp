// The watermark's download bytes from Liberation Sans, checked by the test's own reading of the
// font, and the cmap mapping and damaged-font handling on small fonts made here.
#include "pclcommon/watermark_font.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "pclcommon_testing/font_bytes.h"

namespace {

using pcl::TrueTypeTag;
using pcl_tests::Be16;
using pcl_tests::Be32;

// Offsets count from the start of the data given to Tables, which is the whole font in one use and
// the GT data of a built soft font in another.
struct Record {
  uint32_t checksum, offset, length;
};
// Reads through a plain pointer with no size to check against, so it is for intact fonts and for
// directories that were just built.
std::map<uint32_t, Record> Tables(const BYTE* font, std::size_t directory) {
  std::map<uint32_t, Record> tables;
  for (std::size_t i = 0, n = Be16(font + directory + 4); i < n; ++i) {
    const BYTE* r = font + directory + 12 + 16 * i;
    tables[Be32(r)] = {Be32(r + 4), Be32(r + 8), Be32(r + 12)};
  }
  return tables;
}

// The job's image points into the vector and holds no copy of it, so the font must outlive the
// returned job.
pcl::WatermarkFontJob LiberationJob(const std::vector<BYTE>& font) {
  auto job = pcl::StartWatermarkFontJob(pcl::WholeFontImage(font.data(), font.size()), 0, pcl::kWatermarkFontId);
  EXPECT_TRUE(job.has_value());
  // Starting a job does not fill its code map. This second step must run before GlyphOf is asked
  // for anything.
  EXPECT_TRUE(pcl::MapWatermarkCodes(*job));
  return std::move(*job);
}

TEST(WatermarkFont, MapsUnicodeCodesOfLiberationSans) {
  const auto font = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  const auto job = LiberationJob(font);
  const Record maxp = Tables(font.data(), 0).at(TrueTypeTag("maxp"));
  EXPECT_EQ(job.numGlyphs, Be16(font.data() + maxp.offset + 4));
  EXPECT_FALSE(job.singleByte);
  EXPECT_EQ(job.GlyphOf(u' '), 3u);
  EXPECT_EQ(job.GlyphOf(u'A'), 36u);
  // A code without a segment gets glyph 32 and not glyph 0, whereas 0xFFFF has no entry at all, so
  // its result must be tested before it is used.
  EXPECT_EQ(job.GlyphOf(0xE000), 32u);  // in no segment
  EXPECT_FALSE(job.GlyphOf(0xFFFF).has_value());
}

TEST(WatermarkFont, SoftFontCarriesTheKeptTablesAndChecksums) {
  const auto font = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  const auto job = LiberationJob(font);
  pcl::WatermarkFaceMetrics metrics{u"Arial", 904, 2048, 0x40, {2, 11, 6, 4, 2, 2, 2, 2, 2, 4}};
  const auto bytes = pcl::BuildWatermarkSoftFont(job, metrics);
  ASSERT_TRUE(bytes.has_value());
  const BYTE* b = bytes->data();
  EXPECT_EQ(Be16(b), 72);
  EXPECT_EQ(b[2], 16);
  // 629 is the symbol set 19U: 19 * 32 + 21.
  EXPECT_EQ(Be16(b + 14), 629);
  EXPECT_EQ(Be16(b + 16), 904);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 48)), "Arial");
  EXPECT_EQ(Be16(b + 64), 2048);
  // Normal width (class 5) and no weight bits: 32 x 31.
  EXPECT_EQ(b[4] << 8 | b[23], 32 * 31);
  // The descriptor's 72 bytes are followed by segments of a two-letter name, a 4-byte size and the
  // data. The 10 bytes of "PA" start at 78, which puts "GT" at 88 and its data at 94.
  ASSERT_EQ(std::string(b + 72, b + 74), "PA");
  EXPECT_EQ(Be32(b + 74), 10u);
  ASSERT_EQ(std::string(b + 88, b + 90), "GT");
  const uint32_t gtSize = Be32(b + 90);
  const BYTE* gt = b + 94;
  ASSERT_EQ(bytes->size(), gtSize + pcl::kWatermarkSoftFontFixedBytes);
  // A closing segment of 0xFFFF with size 0 follows the GT data. The expected string is given its
  // length of 6 because it contains zeros.
  EXPECT_EQ(std::string(gt + gtSize, gt + gtSize + 6), std::string("\xFF\xFF\0\0\0\0", 6));
  // The checksum makes the bytes from 64 to the end add up to a multiple of 256, so a change to
  // any of them must be followed by a new checksum.
  EXPECT_EQ(std::accumulate(b + 64, b + bytes->size(), 0u) % 256, 0u);

  // The GT data is a font directory of its own whose tables equal the source's.
  const auto source = Tables(font.data(), 0);
  const auto sent = Tables(gt, 0);
  ASSERT_TRUE(sent.count(TrueTypeTag("gdir")));
  std::vector<std::string> kept;
  for (const auto& [tag, record] : sent) {
    // "gdir" is added when the font is built and has no counterpart in the source to compare with.
    if (tag == TrueTypeTag("gdir")) continue;
    kept.push_back(std::string{char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)});
    const Record& original = source.at(tag);
    EXPECT_EQ(record.checksum, original.checksum);
    // Has to hold before the comparison below, which would otherwise read past the GT data.
    ASSERT_LE(record.offset + record.length, gtSize);
    EXPECT_EQ(std::vector<BYTE>(gt + record.offset, gt + record.offset + record.length),
              std::vector<BYTE>(font.begin() + original.offset, font.begin() + original.offset + original.length));
  }
  // The map runs in tag order, so the names come out sorted whatever their order in the directory.
  EXPECT_EQ(kept, (std::vector<std::string>{"cvt ", "fpgm", "head", "hhea", "hmtx", "maxp", "prep"}));
}

TEST(WatermarkFont, CharacterBlocksCarryTheGlyphAndItsChecksum) {
  const auto font = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  const auto job = LiberationJob(font);
  const auto glyph = pcl::FetchWatermarkGlyph(job, 36);
  ASSERT_GT(glyph.length, 0u);
  const auto block = pcl::WatermarkCharacterBlock5e(36, glyph);
  // The 10 extra bytes are 4 of header, 2 of size, 2 of glyph id and 2 after the glyph's data.
  ASSERT_EQ(block.size(), glyph.length + 10);
  EXPECT_EQ(std::vector<BYTE>(block.begin(), block.begin() + 4), (std::vector<BYTE>{15, 0, 2, 15}));
  // The size counts the glyph's bytes and 4 more, but neither the 4-byte header nor the last two
  // bytes: for 100 bytes of glyph it is 104 in a block of 110.
  EXPECT_EQ(Be16(block.data() + 4), glyph.length + 4);
  EXPECT_EQ(Be16(block.data() + 6), 36);
  // The sum starts behind the 4-byte header and comes to 0 modulo 256 with the closing checksum
  // included.
  EXPECT_EQ(std::accumulate(block.begin() + 4, block.end(), 0u) % 256, 0u);
  const auto xl = pcl::WatermarkCharacterBlockXl(36, glyph);
  ASSERT_EQ(xl.size(), glyph.length + 6);
  EXPECT_EQ(xl[0], 1);
  // This form has 6 bytes in front of the glyph and ends with its last byte, without a checksum.
  EXPECT_EQ(std::vector<BYTE>(xl.begin() + 6, xl.end()), std::vector<BYTE>(glyph.data, glyph.data + glyph.length));
}

TEST(WatermarkFont, XlHeaderBlocksAndFontName) {
  const auto font = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  const auto job = LiberationJob(font);
  const auto blocks = pcl::BuildXlWatermarkFontHeader(job);
  ASSERT_TRUE(blocks.has_value());
  EXPECT_EQ(Be16(blocks->front().data() + 6), job.numGlyphs);
  std::vector<BYTE> gt;
  // The first two blocks are the font header and the GT segment's name and size, and the last is
  // the closing segment. What lies between is the GT data, cut into pieces of at most 65535 bytes.
  for (std::size_t i = 2; i + 1 < blocks->size(); ++i) {
    EXPECT_LE((*blocks)[i].size(), 65535u);
    gt.insert(gt.end(), (*blocks)[i].begin(), (*blocks)[i].end());
  }
  // The size in the second block covers all pieces together, so it must equal their joined length.
  EXPECT_EQ(gt.size(), Be32((*blocks)[1].data() + 2));
  EXPECT_EQ(Tables(gt.data(), 0).size(), 8u);
  EXPECT_EQ(blocks->back(), (std::vector<BYTE>{0xFF, 0xFF, 0, 0, 0, 0}));

  const auto name = pcl::XlWatermarkFontName(u"Ab", 16385);
  // The id is written in hexadecimal, 16385 being 0x4001, and the text follows in UTF-16 with the
  // low byte first: 8 + 4 = 12 bytes.
  EXPECT_EQ(std::string(name.begin(), name.end()), std::string("OT:4001:A\0b\0", 12));
}

// A small font with maxp and a cmap of one platform 3 format 4 subtable.
std::vector<BYTE> SmallFont(uint16_t encoding, std::vector<std::array<uint16_t, 4>> segments,
                            std::vector<uint16_t> glyphIds) {
  // Writes the high byte first and keeps only the low 16 bits, so a 32-bit offset takes two calls,
  // the first with the value shifted right by 16.
  auto put16 = [](std::vector<BYTE>& v, uint32_t x) { v.push_back(BYTE(x >> 8)), v.push_back(BYTE(x)); };
  std::vector<BYTE> cmap;
  put16(cmap, 0), put16(cmap, 1), put16(cmap, 3), put16(cmap, encoding), put16(cmap, 0), put16(cmap, 12);
  const std::size_t n = segments.size();
  // The format 4 length is 16 fixed bytes, 8 for each segment and 2 for each glyph id. The segment
  // count is stored doubled.
  put16(cmap, 4), put16(cmap, uint32_t(16 + 8 * n + 2 * glyphIds.size())), put16(cmap, 0), put16(cmap, uint32_t(2 * n));
  // The three search fields are left at 0, so these fonts suit only a reader that goes by the
  // segments themselves.
  put16(cmap, 0), put16(cmap, 0), put16(cmap, 0);
  // The format wants separate arrays and not whole segments: all end codes, a zero word, all start
  // codes, the deltas, then the range offsets. The glyph ids must follow directly, as range
  // offsets reach into them.
  for (auto& s : segments) put16(cmap, s[1]);
  put16(cmap, 0);
  for (auto& s : segments) put16(cmap, s[0]);
  for (auto& s : segments) put16(cmap, s[2]);
  for (auto& s : segments) put16(cmap, s[3]);
  for (uint16_t g : glyphIds) put16(cmap, g);
  std::vector<BYTE> maxp{0, 1, 0, 0, 0, 50};
  std::vector<BYTE> font{0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
  // The 12-byte header and two 16-byte records put the cmap at 44, with maxp right behind it.
  const uint32_t cmapAt = 12 + 32, maxpAt = uint32_t(cmapAt + cmap.size());
  auto record = [&](const char* tag, uint32_t at, std::size_t length) {
    font.insert(font.end(), tag, tag + 4);
    put16(font, 0), put16(font, 0), put16(font, at >> 16), put16(font, at), put16(font, 0),
        put16(font, uint32_t(length));
  };
  record("cmap", cmapAt, cmap.size());
  record("maxp", maxpAt, maxp.size());
  font.insert(font.end(), cmap.begin(), cmap.end());
  font.insert(font.end(), maxp.begin(), maxp.end());
  return font;
}

TEST(WatermarkFont, MapsSegmentsOfBothEncodings) {
  // {start, end, delta, range offset}; the second segment reads its glyph id array (2 entries
  // after the last range offset entry), the third points outside the font.
  const std::vector<std::array<uint16_t, 4>> segments{
      {0xF020, 0xF022, 0x1000, 0}, {0x41, 0x42, 5, 6}, {0x50, 0x50, 0, 0x4000}, {0xFFFF, 0xFFFF, 1, 0}};
  // The first segment has a higher end code than the next two, so the mapping must not depend on
  // sorted segments to find its codes.
  const auto unicode = SmallFont(1, segments, {7, 9});
  auto job = pcl::StartWatermarkFontJob(pcl::WholeFontImage(unicode.data(), unicode.size()), 0, 1);
  ASSERT_TRUE(job && pcl::MapWatermarkCodes(*job));
  EXPECT_EQ(job->numGlyphs, 50);
  EXPECT_EQ(job->GlyphOf(0xF021), 0x0021u);  // 0xF021 + 0x1000, modulo 65536
  // The range offset 6 counts from the segment's own offset entry: 2 bytes for that entry and 4
  // for the two after it lead to the first glyph id, 7. Adding the delta 5 gives 12.
  EXPECT_EQ(job->GlyphOf(0x41), 12u);
  EXPECT_EQ(job->GlyphOf(0x42), 14u);
  // This range offset leads outside the font, which gives glyph 0; a code that no segment covers
  // gives 32.
  EXPECT_EQ(job->GlyphOf(0x50), 0u);
  EXPECT_EQ(job->GlyphOf(0x43), 32u);

  // Encoding 0 marks a symbol font. The same segments are now reached by the low byte of the code,
  // so 0x21 finds the entry for 0xF021.
  const auto symbol = SmallFont(0, segments, {7, 9});
  job = pcl::StartWatermarkFontJob(pcl::WholeFontImage(symbol.data(), symbol.size()), 0, 1);
  ASSERT_TRUE(job && pcl::MapWatermarkCodes(*job));
  EXPECT_TRUE(job->singleByte);
  EXPECT_EQ(job->GlyphOf(0x21), 0x21u);  // the glyph of 0xF021
  EXPECT_EQ(job->GlyphOf(0x41), 7u);     // the whole start code: no delta
  EXPECT_EQ(job->GlyphOf(0x42), 14u);
}

TEST(WatermarkFont, DamagedFontsAreRefusedNotRead) {
  const auto font = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  // The sizes cover an empty font, one byte less than the 12-byte header, cuts further in, and a
  // font that lacks only its last byte.
  for (std::size_t size : {std::size_t(0), std::size_t(11), std::size_t(300), font.size() / 3, font.size() - 1}) {
    // A copy of exactly the cut size, and not a smaller stated size over the whole font, so that a
    // read past the end really leaves the data.
    const std::vector<BYTE> cut(font.begin(), font.begin() + std::ptrdiff_t(size));
    auto job = pcl::StartWatermarkFontJob(pcl::WholeFontImage(cut.data(), cut.size()), 0, 1);
    // Refusing the font at the start is a proper result. If the job does start, the steps below
    // have to cope with what is missing, whatever they return.
    if (!job) continue;
    pcl::MapWatermarkCodes(*job);
    pcl::BuildWatermarkSoftFont(*job, {});
    pcl::BuildXlWatermarkFontHeader(*job);
    for (uint32_t code : {u' ', u'A', u'z'}) {
      const auto glyph = pcl::FetchWatermarkGlyph(*job, *job->GlyphOf(code));
      // The glyph's pointer is turned back into an offset, and At returns null for a range that is
      // not wholly inside the image.
      if (glyph.length != 0) EXPECT_NE(job->image.At(uint64_t(glyph.data - cut.data()), glyph.length), nullptr);
      pcl::WatermarkGlyphComponents(glyph);
    }
  }
  // The small font has no loca or glyf: no glyph has data.
  const auto small = SmallFont(1, {{0xFFFF, 0xFFFF, 1, 0}}, {});
  auto job = pcl::StartWatermarkFontJob(pcl::WholeFontImage(small.data(), small.size()), 0, 1);
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(pcl::FetchWatermarkGlyph(*job, 3).length, 0u);
  EXPECT_FALSE(pcl::BuildWatermarkSoftFont(*job, {}).has_value());
}

// A font one of whose tables runs past the font's end is refused, not sent with what lies beyond
// it read as zeros or taken from the wrong place.
TEST(WatermarkFont, AFontWithATableRunningPastItsEndIsRefused) {
  const auto font = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  // The writer, handed a kept table whose padding runs past the image.
  const pcl::TrueTypeImage whole = pcl::WholeFontImage(font.data(), font.size());
  auto kept = pcl::BuildKeptTables(whole, 0, pcl::PaddingRule::capAlways);
  ASSERT_TRUE(kept && !kept->tables.empty());
  const BYTE panose[10] = {};
  pcl::KeptTable& last = kept->tables.back();
  // Shows first that the untouched tables are accepted, so the refusal below can come only from
  // the changed padding.
  ASSERT_TRUE(pcl::BuildFormat16SoftFont({}, panose, whole, *kept).has_value());
  // The distance to the end plus 4 makes the table run 4 bytes past the image. As last is a
  // reference, this changes kept itself.
  last.paddedLength = uint32_t(whole.End() - last.fileOffset + 4);
  EXPECT_FALSE(pcl::BuildFormat16SoftFont({}, panose, whole, *kept).has_value());

  // The face's bytes as the engine gives them, with a kept table ("prep") or the file's last one
  // ("FFTM") reaching a byte past the end.
  for (const uint32_t tag : {TrueTypeTag("prep"), TrueTypeTag("FFTM")}) {
    SCOPED_TRACE(tag);
    std::vector<BYTE> damaged = font;
    const Record table = Tables(font.data(), 0).at(tag);
    for (std::size_t i = 0, n = Be16(font.data() + 4); i < n; ++i)
      if (Be32(font.data() + 12 + 16 * i) == tag) {
        // From the table's offset to the end of the font and one byte more: at offset 900 of a
        // 1000-byte font the length becomes 101.
        const uint32_t length = uint32_t(font.size() - table.offset + 1);
        // The length is the last field of the 16-byte record, at byte 12, and is stored with the
        // high byte first.
        for (int b = 0; b < 4; ++b) damaged[12 + 16 * i + 12 + std::size_t(b)] = BYTE(length >> (24 - 8 * b));
      }
    const pcl::TrueTypeImage face = pcl::FaceDirectoryImage(damaged.data(), damaged.size());
    auto job = pcl::StartWatermarkFontJob(face, face.base, pcl::kWatermarkFontId);
    // The refusal may come when the job starts or when the font is built. "FFTM" is not among the
    // kept tables, so a check of those alone would not be enough.
    EXPECT_FALSE(job && pcl::BuildWatermarkSoftFont(*job, {}).has_value());
    EXPECT_FALSE(job && pcl::BuildXlWatermarkFontHeader(*job).has_value());
  }
}

}  // namespace
