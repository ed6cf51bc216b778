// kodo5e's soft fonts against the font file the engine's catalog uses for "Arial", read by the
// test's own look at its tables.
#include "kodo5e/soft_font_headers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pclcommon_testing/font_bytes.h"
#include "kodo5e/soft_font_slots.h"

namespace {

using pcl_tests::Be16;
using pcl_tests::Be32;

// Offsets count from the start of the font file.
struct Table {
  uint32_t offset, length;
};

std::map<std::string, Table> TablesOf(const std::vector<BYTE>& file) {
  std::map<std::string, Table> tables;
  // A TrueType file starts with a 12-byte header, its table count at byte 4, followed by 16-byte
  // entries: the tag, a checksum that is skipped here, then offset and length. Numbers are
  // big-endian.
  for (uint16_t i = 0; i < Be16(&file[4]); ++i) {
    const BYTE* entry = &file[12 + 16 * i];
    tables[std::string(reinterpret_cast<const char*>(entry), 4)] = {Be32(entry + 8), Be32(entry + 12)};
  }
  return tables;
}

// The glyph's bytes by the file's own loca (long or short by head).
std::vector<BYTE> GlyphBytes(const std::vector<BYTE>& file, uint32_t glyph) {
  // Not const, because operator[] on a map may insert. A table the font lacks would come back as
  // offset 0 and length 0 instead of raising an error, so this helper is for complete fonts.
  auto tables = TablesOf(file);
  const bool longOffsets = Be16(&file[tables["head"].offset + 50]) != 0;
  const BYTE* loca = &file[tables["loca"].offset];
  // Short loca entries are 16 bits wide and hold half the offset, hence the doubling. The glyph
  // ends where the next one begins, so entry glyph + 1 gives the end, and two equal entries mean a
  // glyph without an outline.
  const uint32_t from = longOffsets ? Be32(loca + 4 * glyph) : 2u * Be16(loca + 2 * glyph);
  const uint32_t to = longOffsets ? Be32(loca + 4 * glyph + 4) : 2u * Be16(loca + 2 * glyph + 2);
  const BYTE* glyf = &file[tables["glyf"].offset];
  return {glyf + from, glyf + to};
}

std::size_t DataStart(const std::vector<BYTE>& bytes, const std::string& command, long& count) {
  // Binary data follows the command, so just the first 40 bytes are looked at as text; the W that
  // ends the command has to be among them.
  const std::string text(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 40));
  EXPECT_EQ(text.rfind(command, 0), 0u);
  // For ESC (s20W the command is three characters long, the W is at index 5, count becomes 20 and
  // the data start at 6.
  const std::size_t w = text.find('W', command.size());
  count = std::stol(text.substr(command.size(), w - command.size()));
  return w + 1;
}

TEST(SoftFontHeaders, HeightsGoInQuarterPoints) {
  const struct {
    double points;
    uint32_t whole, fraction;
  } cases[] = {{12.7, 12, 75}, {12.9, 13, 0}, {12.6, 12, 50}, {12.4, 12, 50}, {12.2, 12, 25}, {12.1, 12, 0}, {0, 0, 0}};
  // Heights go to the nearest quarter, with the fraction in hundredths: 12.6 is 50.4 quarters, so
  // 50, or 12.50. 12.9 is 51.6 quarters, so 52, and carries into the whole part as 13.00.
  for (const auto& c : cases) {
    const kodo5e::SoftFontHeight h = kodo5e::SoftFontHeightOf(c.points);
    EXPECT_EQ(h.whole, c.whole) << c.points;
    EXPECT_EQ(h.fraction, c.fraction) << c.points;
  }
  EXPECT_EQ(kodo5e::VectorLength(3, -4), 5);
  EXPECT_EQ(kodo5e::VectorLength(1, 1), 2);  // the smallest n with n * n >= 2
  EXPECT_EQ(kodo5e::VectorLength(0, -7), 7);
}

TEST(SoftFontHeaders, OutlineFontCarriesTheFontsTablesUnderAChecksum) {
  const std::vector<BYTE> file = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), file.size());
  kodo5e::OutlineFontValues values;
  values.weightClass = 700;
  values.averageWidth = 1176;
  values.unitsPerEm = 2048;
  values.name = "Arial with a long name";
  const auto download = kodo5e::BuildOutlineFontDownload(image, 0, values);
  ASSERT_TRUE(download);
  long count = 0;
  const std::size_t at = DataStart(*download, "\x1B)s", count);
  // The count in the command must match the bytes that follow exactly; the printer takes that many
  // as data and reads anything after them as commands.
  ASSERT_EQ(download->size() - at, std::size_t(count));
  const BYTE* h = download->data() + at;
  EXPECT_EQ(Be16(h), 72);
  EXPECT_EQ(h[2], 16);
  EXPECT_EQ(Be16(h + 14), 629);
  // The weight class 700 set above arrives as 3, in a signed byte.
  EXPECT_EQ(int8_t(h[24]), 3);
  EXPECT_EQ(Be16(h + 64), 2048);
  // The name has 16 bytes, 48 to 63. Fifteen characters are kept and the last byte is zero, which
  // this string constructor relies on to stop before the units per em at 64.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 48)), "Arial with a lo");
  unsigned sum = 0;
  // The sum starts at byte 64, not at the start of the header, and takes in the checksum byte at
  // the end, which brings the total to a multiple of 256.
  for (long i = 64; i < count; ++i) sum += h[i];
  EXPECT_EQ(sum % 256, 0u);

  // PA, then GT: its directory names every kept table, whose data equal the file's.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 72), 2), "PA");
  const BYTE* gt = h + 72 + 16;
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(gt), 2), "GT");
  const uint32_t gtSize = Be32(gt + 2);
  // The 102 is 72 bytes of header, 16 of PA, 6 of GT's tag and size, and 8 after GT's data,
  // starting with the 0xFFFF tested at the end.
  EXPECT_EQ(std::size_t(count), gtSize + 102u);
  // GT's data are laid out like a small font file, with the same 12-byte header and 16-byte
  // entries. Offsets in it count from dir, not from the start of the source file.
  const BYTE* dir = gt + 6;
  const auto tables = TablesOf(file);
  const uint16_t n = Be16(dir + 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dir + 12), 4), "gdir");
  // Entry 0 is gdir, already checked by its tag, so the comparison with the file starts at 1. A
  // tag the file does not have makes at() throw and fails the test.
  for (uint16_t i = 1; i < n; ++i) {
    const BYTE* entry = dir + 12 + 16 * i;
    const std::string tag(reinterpret_cast<const char*>(entry), 4);
    const Table source = tables.at(tag);
    ASSERT_EQ(Be32(entry + 12), source.length) << tag;
    // Checked before the memcmp, which would otherwise read past the download if an offset were
    // wrong.
    ASSERT_LE(Be32(entry + 8) + source.length, gtSize) << tag;
    EXPECT_EQ(std::memcmp(dir + Be32(entry + 8), &file[source.offset], source.length), 0) << tag;
  }
  EXPECT_EQ(Be16(gt + 6 + gtSize), 0xFFFF);
}

TEST(SoftFontHeaders, OutlineCharacterCarriesTheGlyphsBytes) {
  const std::vector<BYTE> file = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), file.size());
  const uint32_t glyph = 43;
  const std::vector<BYTE> expected = GlyphBytes(file, glyph);
  // With an empty glyph the comparison of bytes below would pass without testing anything.
  ASSERT_FALSE(expected.empty());
  const std::vector<BYTE> bytes = kodo5e::OutlineCharacters(image, 0, glyph, 72);
  // The character code goes out first as a command of its own, six bytes long; the character data
  // follow in a second command.
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "\x1B*c72E");
  long count = 0;
  const std::vector<BYTE> rest(bytes.begin() + 6, bytes.end());
  const std::size_t at = DataStart(rest, "\x1B(s", count);
  // Eight bytes come before the glyph and two after it, which makes 10. The size at byte 4 counts
  // itself, the glyph id and the glyph, so it is the glyph's length plus 4. The checksum covers
  // everything from that size field on.
  ASSERT_EQ(std::size_t(count), expected.size() + 10);
  const BYTE* c = rest.data() + at;
  EXPECT_EQ(c[0], 15);
  EXPECT_EQ(c[3], 15);
  EXPECT_EQ(Be16(c + 4), expected.size() + 4);
  EXPECT_EQ(Be16(c + 6), glyph);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), c + 8));
  unsigned sum = 0;
  for (long i = 4; i < count; ++i) sum += c[i];
  EXPECT_EQ(sum % 256, 0u);
}

TEST(SoftFontHeaders, DamagedFontsGiveNothing) {
  std::vector<BYTE> file = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  // Nothing at all, one byte less than the 12-byte header, and a header whose tables are cut off.
  for (const std::size_t size : {std::size_t(0), std::size_t(11), std::size_t(300)}) {
    const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), size);
    EXPECT_FALSE(kodo5e::BuildOutlineFontDownload(image, 0, {})) << size;
    EXPECT_TRUE(kodo5e::OutlineCharacters(image, 0, 43, 72).empty()) << size;
  }
  // The glyf table sent past the end of the file, and a glyph id past every table.
  for (uint16_t i = 0; i < Be16(&file[4]); ++i)
    if (std::memcmp(&file[12 + 16 * i], "glyf", 4) == 0) std::memset(&file[12 + 16 * i + 8], 0x7F, 4);
  // The glyf offset now reads 0x7F7F7F7F, far beyond the file, while the rest of the directory is
  // as before.
  const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), file.size());
  EXPECT_TRUE(kodo5e::OutlineCharacters(image, 0, 43, 72).empty());
  EXPECT_TRUE(kodo5e::OutlineCharacters(image, 0, 0x10000, 72).empty());
}

TEST(SoftFontHeaders, BitmapCharacterAndHeaderLayout) {
  // GLYPHBITS declares a single byte of bitmap at its end; more leaves room behind it for the four
  // bytes of the two rows.
  struct {
    GLYPHBITS bits;
    BYTE more[3];
  } glyph{};
  glyph.bits.ptlOrigin = {1, -9};
  // Ten pixels take two bytes a row, so two rows are 4 bytes; with the 16 bytes of descriptor that
  // gives the 20 in the command.
  glyph.bits.sizlBitmap = {10, 2};
  const BYTE rows[4] = {0xFF, 0xC0, 0x81, 0x40};
  std::memcpy(glyph.bits.aj, rows, 4);
  const std::vector<BYTE> bytes = kodo5e::BitmapCharacter(40, glyph.bits, 48);
  const std::string head = "\x1B*c40E\x1B(s20W";
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + long(head.size())), head);
  const BYTE* d = bytes.data() + head.size();
  // The origin's y changes sign, from -9 to 9, since GDI counts downwards and the descriptor
  // upwards from the baseline. Then come width 10, height 2 and the advance 48, each as two
  // big-endian bytes.
  const BYTE expected[16] = {4, 0, 14, 1, 0, 0, 0, 1, 0, 9, 0, 10, 0, 2, 0, 48};
  EXPECT_EQ(std::memcmp(d, expected, 16), 0);
  EXPECT_EQ(std::memcmp(d + 16, rows, 4), 0);
  // A bitmap without width gives no bytes at all, not even the character code command.
  glyph.bits.sizlBitmap = {0, 2};
  EXPECT_TRUE(kodo5e::BitmapCharacter(40, glyph.bits, 48).empty());

  kodo5e::BitmapFontValues v;
  v.resolution = 600;
  const kodo5e::Format20Header header = kodo5e::MakeBitmapFontHeader(v);
  // The header is read as raw bytes, so its fields have to be stored big-endian and without gaps.
  // The 68 bytes include the resolution, written twice at 64 and 66.
  const auto* b = reinterpret_cast<const BYTE*>(&header);
  EXPECT_EQ(Be16(b), 68);
  EXPECT_EQ(b[2], 20);
  EXPECT_EQ(Be16(b + 14), 341);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 48)), "Cache 16534");
  EXPECT_EQ(Be16(b + 64), 600);
  EXPECT_EQ(Be16(b + 66), 600);
}

TEST(SoftFontSlots, CodesAndLookup) {
  pcl::SoftFontSlot slot{};
  // Every glyph starts with code 32, which is also what a glyph beyond the table gets.
  std::vector<int16_t> codeOf(65536, 32);
  slot.codeOf = codeOf.data();
  slot.nextWideCode = 0x8000;
  slot.nextBitmapCode = 254;
  slot.flags = kodo5e::kBitmapSoftFont;
  // The order of these calls matters, because the slot keeps its counters between them: 254 is
  // given out first, and the next bitmap glyph goes on at 33, leaving 32 out.
  EXPECT_EQ(kodo5e::AssignCode(slot, 32), 32);
  EXPECT_EQ(kodo5e::AssignCode(slot, 40), 254);
  EXPECT_EQ(kodo5e::AssignCode(slot, 41), 33);  // wraps after 254
  EXPECT_EQ(slot.codeOf[40], 254);
  slot.flags = 0;
  // Without the bitmap flag, glyph 255 keeps its own number as code, while 300 takes the next wide
  // code, 0x8000.
  EXPECT_EQ(kodo5e::AssignCode(slot, 255), 255);
  EXPECT_EQ(kodo5e::AssignCode(slot, 300), 0x8000);
  EXPECT_EQ(kodo5e::AssignCode(slot, 65563), 32);  // past the table: never read or written

  EXPECT_TRUE(kodo5e::IsTransparentCode(36));
  EXPECT_TRUE(kodo5e::IsTransparentCode(76));
  EXPECT_FALSE(kodo5e::IsTransparentCode(37));
  EXPECT_FALSE(kodo5e::IsTransparentCode(101));

  uint32_t handles[1] = {};
  pcl::SoftFontSlot slots[2]{};
  // Both slots share ttUniq 9, so uniq and flags decide. An outline font is found by its file and
  // flags even though uniq 7 is not 5; a bitmap font must match uniq as well.
  slots[0] = {.uniq = 5, .ttUniq = 9, .flags = 0, .glyphHandles = handles};
  slots[1] = {.uniq = 6, .ttUniq = 9, .flags = kodo5e::kBitmapSoftFont, .glyphHandles = handles};
  EXPECT_EQ(kodo5e::FindSoftFont(slots, 2, 7, 9, 0), 0);                         // same file
  EXPECT_EQ(kodo5e::FindSoftFont(slots, 2, 7, 9, 0x2000), -1);                   // other simulation
  EXPECT_EQ(kodo5e::FindSoftFont(slots, 2, 6, 9, kodo5e::kBitmapSoftFont), 1);   // same realization
  EXPECT_EQ(kodo5e::FindSoftFont(slots, 2, 7, 9, kodo5e::kBitmapSoftFont), -1);  // bitmaps per size
  EXPECT_EQ(kodo5e::FindSoftFont(slots, 1, 6, 9, kodo5e::kBitmapSoftFont), -1);  // unused slot
}

}  // namespace
