// The shared TrueType readers against the font files the engine's catalog uses (Liberation Sans, the
// Noto CJK collection), with expectations from the test's own small reader, and against damaged
// fonts made from them.
#include "pclcommon/truetype.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "pclcommon_testing/font_bytes.h"
#include "platformgdi/memory_dc.h"
#include "platformgdi_testing/kit.h"

namespace {

using pcl::TrueTypeTag;

// The first character goes into the top byte, as a tag reads in the file's big-endian order. The
// casts to BYTE keep a character above 0x7F from being sign-extended over the others.
uint32_t TagOf(const char* text) {
  return uint32_t(BYTE(text[0])) << 24 | uint32_t(BYTE(text[1])) << 16 | uint32_t(BYTE(text[2])) << 8 | BYTE(text[3]);
}

// The at() call checks the last byte of the value and the pointer then steps back to its first, so
// a position too near the end throws instead of reading past the vector.
uint32_t Be32(const std::vector<BYTE>& b, std::size_t at) { return pcl_tests::Be32(&b.at(at + 3) - 3); }
uint16_t Be16(const std::vector<BYTE>& b, std::size_t at) { return pcl_tests::Be16(&b.at(at + 1) - 1); }

// The test's own view of a face: its directory's records by tag.
struct Record {
  uint32_t checksum, offset, length;
};
// Table offsets count from the start of the file and not from the directory, so the records of a
// collection member can be used without adding the member's own offset.
std::map<uint32_t, Record> Tables(const std::vector<BYTE>& file, std::size_t directory) {
  std::map<uint32_t, Record> tables;
  for (std::size_t i = 0, n = Be16(file, directory + 4); i < n; ++i) {
    // The header takes 12 bytes and a record 16, so the second record is at directory + 28. A
    // record holds the tag, checksum, offset and length, 4 bytes each.
    const std::size_t at = directory + 12 + 16 * i;
    tables[Be32(file, at)] = {Be32(file, at + 4), Be32(file, at + 8), Be32(file, at + 12)};
  }
  return tables;
}

// Reads the member count at byte 8 and the directory offsets from byte 12. The file's tag is not
// looked at, so call this only for a collection.
std::vector<uint32_t> MemberOffsets(const std::vector<BYTE>& file) {
  std::vector<uint32_t> members;
  for (uint32_t i = 0; i < Be32(file, 8); ++i) members.push_back(Be32(file, 12 + 4 * i));
  return members;
}

std::u16string FullName(const std::vector<BYTE>& file, std::size_t directory) {
  const Record name = Tables(file, directory).at(TrueTypeTag("name"));
  // The name table's third field tells where its strings begin, counted from the start of the
  // table; a record's own string offset is added to that.
  const std::size_t strings = name.offset + Be16(file, name.offset + 4);
  for (std::size_t i = 0; i < Be16(file, name.offset + 2); ++i) {
    const std::size_t r = name.offset + 6 + 12 * i;
    // Platform 3 with name id 4 is the full name in big-endian UTF-16. The first such record is
    // taken, whatever its language.
    if (Be16(file, r) == 3 && Be16(file, r + 6) == 4) {
      std::u16string text;
      for (std::size_t k = 0; k < Be16(file, r + 8); k += 2)
        text += char16_t(Be16(file, strings + Be16(file, r + 10) + k));
      return text;
    }
  }
  // An empty name would be found inside every other name, so the caller has to rule it out before
  // it searches.
  return {};
}

TEST(TrueTypeTest, SingleFaceGlyphsAndCmapFromItsOwnTables) {
  const std::vector<BYTE> file = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  ASSERT_GT(file.size(), 1000u);
  const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), file.size());
  EXPECT_FALSE(pcl::IsFontCollection(image));
  // A file with one face is not matched by name: the font is Liberation Sans, yet asking for
  // "Arial" gives its only directory, at 0.
  EXPECT_EQ(pcl::FindCollectionMember(image, u"Arial", false), 0u);

  const auto tables = Tables(file, 0);
  const Record loca = tables.at(TrueTypeTag("loca")), glyf = tables.at(TrueTypeTag("glyf"));
  // The field at byte 50 of the head table gives the form of loca: 0 for 16-bit entries, otherwise
  // 32-bit ones.
  const bool longLoca = Be16(file, tables.at(TrueTypeTag("head")).offset + 50) != 0;
  const uint16_t glyphs = Be16(file, tables.at(TrueTypeTag("maxp")).offset + 4);
  auto locaAt = [&](uint32_t id) -> uint32_t {
    // The short form stores half the offset, hence the factor 2.
    return longLoca ? Be32(file, loca.offset + 4 * id) : 2u * Be16(file, loca.offset + 2 * id);
  };
  int composites = 0;
  for (uint32_t id = 0; id < glyphs; ++id) {
    const auto found = pcl::LocateGlyphData(image, 0, id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(found->offset, glyf.offset + locaAt(id));
    // A glyph ends where the next one begins, so the table has one entry more than there are
    // glyphs, and id + 1 is valid even for the last glyph.
    EXPECT_EQ(found->length, locaAt(id + 1) - locaAt(id));
    // A negative contour count marks a composite. The length is tested first because an empty
    // glyph, such as a space, has no count to read.
    if (found->length == 0 || int16_t(Be16(file, found->offset)) >= 0) continue;
    // Every component the walk names is a glyph of the font, and the first is the record's own.
    const auto parts = pcl::CompositeGlyphComponents(file.data() + found->offset, found->length);
    ASSERT_FALSE(parts.empty()) << id;
    // The count and bounding box take 10 bytes and the component's flags 2 more, which puts the
    // first component's glyph id at byte 12.
    EXPECT_EQ(parts.front(), Be16(file, found->offset + 12));
    for (uint16_t part : parts) EXPECT_LT(part, glyphs);
    ++composites;
  }
  // Makes sure that the loop really met composites; with none found its checks would pass without
  // having run.
  EXPECT_GT(composites, 10);
  // The id equal to the glyph count does have a loca entry, but it only closes the last glyph and
  // must not be taken for a glyph.
  EXPECT_FALSE(pcl::LocateGlyphData(image, 0, glyphs));
  EXPECT_EQ(pcl::ReadCmapKind(image, 0), 4);
}

TEST(TrueTypeTest, KeptTablesOfASingleFace) {
  const std::vector<BYTE> file = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), file.size());
  const auto tables = Tables(file, 0);
  std::vector<uint32_t> offsets;
  for (const auto& [tag, r] : tables) offsets.push_back(r.offset);
  // With the offsets of all tables sorted, the start of the table that follows a given one can be
  // looked up, whether that one is kept or not.
  std::sort(offsets.begin(), offsets.end());

  for (auto rule : {pcl::PaddingRule::capAlways, pcl::PaddingRule::capInCollection}) {
    const auto kept = pcl::BuildKeptTables(image, 0, rule);
    ASSERT_TRUE(kept);
    std::vector<uint32_t> tags;
    for (const auto& t : kept->tables) tags.push_back(t.tag);
    // Liberation has all seven kept tables; directory order is tag order in this file.
    EXPECT_EQ(tags,
              (std::vector<uint32_t>{TrueTypeTag("cvt "), TrueTypeTag("fpgm"), TrueTypeTag("head"), TrueTypeTag("hhea"),
                                     TrueTypeTag("hmtx"), TrueTypeTag("maxp"), TrueTypeTag("prep")}));
    // The new directory has a 12-byte header, a 16-byte "gdir" record and seven more records, so
    // the first table's data starts at 28 + 112 = 140.
    uint32_t at = 28 + 16 * 7;
    for (const auto& t : kept->tables) {
      const Record r = tables.at(t.tag);
      EXPECT_EQ(t.fileOffset, r.offset);
      EXPECT_EQ(t.length, r.length);
      EXPECT_EQ(t.checksum, r.checksum);
      const auto next = std::upper_bound(offsets.begin(), offsets.end(), r.offset);
      ASSERT_NE(next, offsets.end());
      const uint32_t distance = *next - r.offset;
      // The full distance to the next table is the padded length in a single face under
      // capInCollection. Under capAlways it is cut to the length rounded up to 4: a length of 10
      // gives at most 12.
      EXPECT_EQ(t.paddedLength,
                rule == pcl::PaddingRule::capAlways ? std::min(distance, (r.length + 3) & ~3u) : distance);
      EXPECT_EQ(t.newOffset, at);
      // The padded length moves the position on, not the length, so the tables follow one another
      // without gaps and the final position is the total size.
      at += t.paddedLength;
    }
    EXPECT_EQ(kept->Size(), at);

    const std::vector<BYTE> directory = pcl::KeptTableDirectory(*kept);
    ASSERT_EQ(directory.size(), 28u + 16 * 7);
    EXPECT_TRUE(std::equal(directory.begin(), directory.begin() + 4, file.begin()));
    // Eight tables are counted: the seven kept ones and "gdir". The header fields after the count
    // are copied from the source as they are, not recalculated for eight.
    EXPECT_EQ(Be16(directory, 4), 8);
    EXPECT_TRUE(std::equal(directory.begin() + 6, directory.begin() + 12, file.begin() + 6));
    EXPECT_EQ(Be32(directory, 12), TrueTypeTag("gdir"));
    // The "gdir" record has a zero checksum, offset and length; it is an entry without data here.
    EXPECT_EQ(Be32(directory, 16) | Be32(directory, 20) | Be32(directory, 24), 0u);
    for (std::size_t i = 0; i < 7; ++i) {
      const auto& t = kept->tables[i];
      EXPECT_EQ(Be32(directory, 28 + 16 * i), t.tag);
      EXPECT_EQ(Be32(directory, 32 + 16 * i), t.checksum);
      EXPECT_EQ(Be32(directory, 36 + 16 * i), t.newOffset);
      // The directory states the table's real length. The padding shows only in the distance
      // between the offsets.
      EXPECT_EQ(Be32(directory, 40 + 16 * i), t.length);
    }
  }
}

TEST(TrueTypeTest, KeptTagsAreTakenAsText) {
  // A tag is accepted all in lower case or all in upper case; "Head" below shows that a mixture is
  // not.
  for (const char* tag : {"cvt ", "CVT ", "fpgm", "HEAD", "hhea", "HMTX", "maxp", "PREP"})
    EXPECT_TRUE(pcl::IsKeptTableTag(TagOf(tag))) << tag;
  // The mask clears the trailing space of "cvt ", so a zero in its place must be accepted, while
  // "cvtx" below is not.
  EXPECT_TRUE(pcl::IsKeptTableTag(TrueTypeTag("cvt ") & 0xFFFFFF00u));  // "cvt" and a zero byte
  for (const char* tag : {"Head", "glyf", "loca", "cmap", "cvtx", "OS/2"})
    EXPECT_FALSE(pcl::IsKeptTableTag(TagOf(tag))) << tag;
}

TEST(TrueTypeTest, CollectionMembersByFullName) {
  const std::vector<BYTE> file = pcl_tests::ReadFontFile(pcl_tests::kNotoCjk);
  ASSERT_GT(file.size(), 100000u);
  const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), file.size());
  EXPECT_TRUE(pcl::IsFontCollection(image));
  const std::vector<uint32_t> members = MemberOffsets(file);
  // The checks further down use the member with index 3, so the collection needs at least four.
  ASSERT_GT(members.size(), 4u);
  for (uint32_t member : members) {
    const std::u16string full = FullName(file, member);
    ASSERT_FALSE(full.empty());
    // The first member whose full name contains this one's.
    const auto expected = std::find_if(members.begin(), members.end(), [&](uint32_t m) {
      // The match is by containment and the first hit wins, so a short name may find an earlier
      // member whose longer name includes it. That is why the expected member is searched for and
      // not simply taken as this one.
      return FullName(file, m).find(full) != std::u16string::npos;
    });
    EXPECT_EQ(pcl::FindCollectionMember(image, full, false), *expected);
    // With the last argument true the leading "@" is dropped before the search, so both spellings
    // lead to the same member.
    EXPECT_EQ(pcl::FindCollectionMember(image, u"@" + full, true), *expected);
  }
  const std::u16string third = FullName(file, members[3]);
  EXPECT_EQ(pcl::FindCollectionMember(image, u"@" + third, false), members[0]);  // "@" kept: no name holds it
  EXPECT_EQ(pcl::FindCollectionMember(image, u"No Such Face", false), members[0]);
  // An outline font without glyf: no glyph data, no kept outlines, but its metrics tables.
  EXPECT_FALSE(pcl::LocateGlyphData(image, members[3], 10));
  const auto kept = pcl::BuildKeptTables(image, members[3], pcl::PaddingRule::capInCollection);
  ASSERT_TRUE(kept);
  // A member's tables are padded to the next table of the face, at most to a multiple of 4.
  std::vector<uint32_t> offsets;
  for (const auto& [tag, r] : Tables(file, members[3])) offsets.push_back(r.offset);
  std::sort(offsets.begin(), offsets.end());
  std::vector<uint32_t> tags;
  for (const auto& t : kept->tables) {
    tags.push_back(t.tag);
    // Reading the result without a check needs some table of this face to start after every kept
    // one.
    const uint32_t next = *std::upper_bound(offsets.begin(), offsets.end(), t.fileOffset);
    // The same rule that kept the full distance in the single face rounds to 4 here. In a
    // collection the next table of this face can lie far away, with data of other faces between.
    EXPECT_EQ(t.paddedLength, std::min(next - t.fileOffset, (t.length + 3) & ~3u));
  }
  // This face yields only four of the seven kinds; "cvt ", "fpgm" and "prep" are left out without
  // the whole result being refused.
  EXPECT_EQ(tags, (std::vector<uint32_t>{TrueTypeTag("head"), TrueTypeTag("hhea"), TrueTypeTag("hmtx"),
                                         TrueTypeTag("maxp")}));
}

TEST(TrueTypeTest, FaceDirectoryOfTheMemoryDcMatchesTheWholeCollection) {
  // The engine gives a face's bytes both ways: the whole file behind the font object, the face's
  // directory to the end of the file through GetFontData with table 0.
  platformgdi_testing::FontPtr font =
      platformgdi_testing::MakeFont(platformgdi_testing::LogicalFont(u"MS Gothic", -50));
  ASSERT_TRUE(font);
  ULONG size = 0;
  const auto* whole = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font.get(), &size));
  ASSERT_NE(whole, nullptr);
  const pcl::TrueTypeImage wholeImage = pcl::WholeFontImage(whole, size);
  ASSERT_TRUE(pcl::IsFontCollection(wholeImage));

  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const LOGFONTW lf = platformgdi_testing::LogicalFont(u"MS Gothic", -50);
  HFONT hfont = CreateFontIndirectW(&lf);
  HGDIOBJ previous = SelectObject(dc, hfont);
  // A call without a buffer returns the number of bytes to allocate for the second one.
  const DWORD faceSize = GetFontData(dc, 0, 0, nullptr, 0);
  ASSERT_NE(faceSize, GDI_ERROR);
  std::vector<BYTE> face(faceSize);
  ASSERT_EQ(GetFontData(dc, 0, 0, face.data(), faceSize), faceSize);
  // The old font goes back into the context first, since a font must not be deleted while it is
  // selected.
  SelectObject(dc, previous);
  DeleteObject(hfont);
  DeleteDC(dc);

  const pcl::TrueTypeImage faceImage = pcl::FaceDirectoryImage(face.data(), face.size());
  // The face's bytes run from its directory to the end of the file, so the directory's place in
  // the file is the whole size less the face's. For 1000 bytes in all and 300 from the face, the
  // base is 700.
  EXPECT_EQ(faceImage.base, size - faceSize);
  EXPECT_FALSE(pcl::IsFontCollection(faceImage));
  // The only directory of this image is at its base and not at 0, because positions are still
  // counted from the start of the collection.
  EXPECT_EQ(pcl::FindCollectionMember(faceImage, u"MS Gothic", false), faceImage.base);
  // The same directory offset serves both images, so any difference in the result must come from
  // how the bytes were obtained.
  const auto fromFace = pcl::BuildKeptTables(faceImage, faceImage.base, pcl::PaddingRule::capInCollection);
  const auto fromWhole = pcl::BuildKeptTables(wholeImage, faceImage.base, pcl::PaddingRule::capInCollection);
  ASSERT_TRUE(fromFace && fromWhole);
  EXPECT_EQ(pcl::KeptTableDirectory(*fromFace), pcl::KeptTableDirectory(*fromWhole));
  EXPECT_EQ(fromFace->Size(), fromWhole->Size());
  for (std::size_t i = 0; i < fromFace->tables.size(); ++i) {
    const auto& t = fromFace->tables[i];
    // At takes file offsets for either image and allows for the base itself. The padding is
    // compared as well, since it is part of the kept data.
    EXPECT_TRUE(std::equal(faceImage.At(t.fileOffset, t.paddedLength),
                           faceImage.At(t.fileOffset, t.paddedLength) + t.paddedLength,
                           wholeImage.At(t.fileOffset, t.paddedLength)));
  }
}

TEST(TrueTypeTest, DamagedFontsAreReadOnlyWithinTheirBytes) {
  std::vector<BYTE> file = pcl_tests::ReadFontFile(pcl_tests::kLiberationSans);
  const auto tables = Tables(file, 0);
  const Record glyf = tables.at(TrueTypeTag("glyf")), loca = tables.at(TrueTypeTag("loca"));
  {
    // Cut inside the directory, then just before the glyf table's end.
    for (std::size_t cut : {std::size_t(40), std::size_t(glyf.offset + glyf.length - 1)}) {
      // Only the stated size shrinks; the vector still holds the rest. A reader that ignored the
      // size would find the glyph after all and fail the check.
      const pcl::TrueTypeImage image = pcl::WholeFontImage(file.data(), cut);
      EXPECT_FALSE(pcl::LocateGlyphData(image, 0, 36)) << cut;
    }
    // 40 bytes hold the header and the first record and end inside the second, so the directory
    // itself is incomplete. The readers report that with -1 or with no result, and the name search
    // does not answer 0 as it does for the whole file.
    EXPECT_EQ(pcl::ReadCmapKind(pcl::WholeFontImage(file.data(), 40), 0), -1);
    EXPECT_FALSE(pcl::BuildKeptTables(pcl::WholeFontImage(file.data(), 40), 0, pcl::PaddingRule::capAlways));
    EXPECT_FALSE(pcl::FindCollectionMember(pcl::WholeFontImage(file.data(), 40), u"Arial", false));
  }
  {
    // A loca entry pointing past the glyf table.
    std::vector<BYTE> bad = file;
    const bool longLoca = Be16(file, tables.at(TrueTypeTag("head")).offset + 50) != 0;
    // Entry 37 is the end of glyph 36, so glyph 36 keeps its start and only its length becomes
    // impossible. The entry is 4 or 2 bytes wide, as the head table says.
    const std::size_t entry = loca.offset + (longLoca ? 4 : 2) * 37;
    std::fill_n(bad.begin() + long(entry), longLoca ? 4 : 2, BYTE(0xFF));
    EXPECT_FALSE(pcl::LocateGlyphData(pcl::WholeFontImage(bad.data(), bad.size()), 0, 36));
  }
  {
    // A collection header that names members beyond the bytes.
    std::vector<BYTE> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0x7F, 0, 0, 0};
    EXPECT_FALSE(pcl::FindCollectionMember(pcl::WholeFontImage(ttc.data(), ttc.size()), u"x", false));
  }
  // A composite record cut short ends the walk.
  const BYTE cut[] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x21, 0x00, 0x05, 1, 2, 0x00, 0x01};
  EXPECT_EQ(pcl::CompositeGlyphComponents(cut, sizeof cut), (std::vector<uint16_t>{5}));
}

TEST(TrueTypeTest, SymbolSetsRotationsAndGlyphHandles) {
  // The value is the number times 32 plus the letter's place in the alphabet: 19U gives 19 * 32 +
  // 21 = 629 and 0N gives 14. A string without the leading escape, without a letter or without a
  // symbol set gives 0.
  const struct {
    const char* selection;
    int32_t value;
  } sets[] = {{"\x1B(19U\x1B(s1p0s0b16602T", 629},
              {"\x1B(19K\x1B(s1p0s0b28825T", 619},
              {"\x1B(8U", 277},
              {"\x1B(0N\x1B(s0p", 14},
              {"\x1B(s1p0s0b4099T", 0},
              {"(19U", 0},
              {"\x1B(19", 0},
              {"", 0}};
  for (const auto& c : sets) EXPECT_EQ(pcl::SymbolSetValue(c.selection), c.value) << c.selection + 1;

  // A negative eM12 with eM11 at 0 means 90 degrees and a positive one 270. The last row shows
  // that a slight turn may come out as 360, which is not folded back to 0, so users of the angle
  // must expect both.
  const struct {
    float eM11, eM12;
    int32_t angle;
  } angles[] = {{1, 0, 0},
                {-1, 0, 180},
                {0, -1, 90},
                {0, 1, 270},
                {0.7071f, -0.7071f, 45},
                {0.7071f, 0.7071f, 315},
                {-0.7071f, -0.7071f, 135},
                {-0.7071f, 0.7071f, 225},
                {1, -0.01f, 360}};
  for (const auto& c : angles) EXPECT_EQ(pcl::FontRotationAngle(c.eM11, c.eM12), c.angle) << c.eM11 << "," << c.eM12;

  const uint32_t handles[] = {36, 'B', 70};
  // One match is enough: of 36, 66 and 70 only the second equals its character, 'B'. With "AbC"
  // nothing matches, and with a count of 1 only 36 is compared, against 'A', which is 65.
  EXPECT_TRUE(pcl::GlyphHandlesAreCodes(handles, u"ABC", 3));
  EXPECT_FALSE(pcl::GlyphHandlesAreCodes(handles, u"AbC", 3));
  EXPECT_FALSE(pcl::GlyphHandlesAreCodes(handles, u"ABC", 1));
}

}  // namespace
