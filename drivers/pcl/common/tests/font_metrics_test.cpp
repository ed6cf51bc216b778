// The reader of a resident font's metrics resource, on a small resource written here in the
// published layout and on damaged copies of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pclcommon/font_metrics.h"

namespace {

// A proportional font of the characters 32 to 34 (widths 250, 300, -5), em 1000, or a fixed-pitch
// one of width 600; its face, selection string and blocks at the offsets it records.
struct Resource {
  std::vector<BYTE> bytes;
  // Offsets from the start of the bytes, kept so that the damage cases can find the fields they
  // patch. A fixed-pitch resource has no extent table, and its offset stays 0.
  std::size_t extension = 0, etm = 0, extent = 0, driverInfo = 0, face = 0, selection = 0;

  // Low byte first, and negative values in two's complement: -5 is stored as FB FF and must be
  // read back signed.
  void Put16(std::size_t at, int v) { bytes[at] = BYTE(v), bytes[at + 1] = BYTE(v >> 8); }
  void Put32(std::size_t at, uint32_t v) { Put16(at, int(v & 0xFFFF)), Put16(at + 2, int(v >> 16)); }
  // Returns an offset rather than a pointer, because a later resize may move the bytes. New bytes
  // are zero, so fields that are not set read as 0.
  std::size_t Append(std::size_t count) {
    const std::size_t at = bytes.size();
    bytes.resize(at + count);
    return at;
  }
  std::size_t AppendText(const std::string& text) {
    const std::size_t at = Append(text.size() + 1);
    std::memcpy(bytes.data() + at, text.c_str(), text.size() + 1);
    return at;
  }

  explicit Resource(bool fixed = false) {
    // The header comes first, since the fixed positions written below count from the start of the
    // bytes.
    Append(117);
    Put16(74, 800);  // dfAscent
    Put16(83, 700);  // dfWeight
    bytes[85] = 2;   // dfCharSet
    Put16(86, fixed ? 600 : 0);
    bytes[90] = fixed ? 0x30 : 0x21;
    Put16(93, fixed ? 600 : 300);
    // First and last character, then the default and break characters counted from the first: 1
    // means character 33 and 0 means 32. With three characters the valid indexes are 0 to 2, which
    // is why the damage cases use 3.
    bytes[95] = 32, bytes[96] = 34, bytes[97] = 1, bytes[98] = 0;
    if (!fixed) {
      // Four words for three characters; the last one stays zero.
      const std::size_t widths = Append(8);
      Put16(widths, 250), Put16(widths + 2, 300), Put16(widths + 4, -5);
    }
    extension = Append(30);
    etm = Append(52);
    Put16(etm + 12, 1000);  // etmMasterUnits
    Put16(etm + 14, 700);   // etmCapHeight
    if (!fixed) {
      extent = Append(6);
      Put16(extent, 250), Put16(extent + 2, 300), Put16(extent + 4, -5);
    }
    driverInfo = Append(24);
    face = AppendText("Sample Face");
    selection = AppendText("\x1B(19U\x1B(s1p0s3b4101T");
    // The links are written last, when every block has its place. Each is an offset from the start
    // of the resource, including the selection's, which is reached through the driver information.
    Put32(105, uint32_t(face));
    Put32(extension + 2, uint32_t(etm));
    Put32(extension + 6, uint32_t(extent));
    Put32(extension + 22, uint32_t(driverInfo));
    Put32(driverInfo + 8, uint32_t(selection));
  }
};

TEST(FontMetrics, ReadsTheFieldsOfAProportionalAndAFixedPitchResource) {
  Resource proportional;
  pcl::FontMetrics m{};
  ASSERT_TRUE(pcl::ReadFontMetrics(proportional.bytes, m));
  EXPECT_FALSE(m.FixedPitch());
  EXPECT_EQ(m.faceName, "Sample Face");
  EXPECT_EQ(m.selection, "\x1B(19U\x1B(s1p0s3b4101T");
  EXPECT_EQ(m.dfAscent, 800);
  EXPECT_EQ(m.dfWeight, 700);
  EXPECT_EQ(m.dfCharSet, 2);
  EXPECT_EQ(m.etm.etmMasterUnits, 1000);
  EXPECT_EQ(m.etm.etmCapHeight, 700);
  // The index counts from the first character, so 0 is the width of character 32 and 2 that of
  // character 34.
  EXPECT_EQ(m.Extent(0), 250);
  EXPECT_EQ(m.Extent(2), -5);

  Resource fixed(true);
  // Reads into the structure that still holds the proportional font, so the reader has to clear
  // the old extent table itself.
  ASSERT_TRUE(pcl::ReadFontMetrics(fixed.bytes, m));
  EXPECT_TRUE(m.FixedPitch());
  EXPECT_EQ(m.extentTable, nullptr);
  EXPECT_EQ(m.dfMaxWidth, 600);
  EXPECT_EQ(m.etm.etmKernPairs, 0);
}

TEST(FontMetrics, RefusesADamagedResource) {
  // Each case spoils one thing in an otherwise good proportional resource, often by the smallest
  // step: 116 bytes for a header of 117, or four bytes left for an extent table of six. The offset
  // 0xFFFFFFF0 plus the 52 bytes of the extended metrics wraps to 36 in 32 bits, so a bounds check
  // done by plain 32-bit addition would accept it. A zero extent offset is refused here, though a
  // fixed-pitch font may have one.
  const struct {
    const char* damage;
    void (*apply)(Resource&);
  } cases[] = {
      {"shorter than the header", [](Resource& r) { r.bytes.resize(116); }},
      {"cut in the width table", [](Resource& r) { r.bytes.resize(121); }},
      {"cut in the extended metrics", [](Resource& r) { r.bytes.resize(r.etm + 51); }},
      {"face beyond the end", [](Resource& r) { r.Put32(105, uint32_t(r.bytes.size())); }},
      {"face without its end", [](Resource& r) { r.Put32(105, uint32_t(r.bytes.size() - 1)), r.bytes.back() = 'x'; }},
      {"extended metrics beyond the end", [](Resource& r) { r.Put32(r.extension + 2, 0xFFFFFFF0); }},
      {"extent table beyond the end", [](Resource& r) { r.Put32(r.extension + 6, uint32_t(r.bytes.size() - 4)); }},
      {"no extent table", [](Resource& r) { r.Put32(r.extension + 6, 0); }},
      {"driver information beyond the end", [](Resource& r) { r.Put32(r.extension + 22, uint32_t(r.bytes.size())); }},
      {"selection beyond the end", [](Resource& r) { r.Put32(r.driverInfo + 8, 0x7FFFFFFF); }},
      {"first after last", [](Resource& r) { r.bytes[95] = 35; }},
      {"default outside the range", [](Resource& r) { r.bytes[97] = 3; }},
      {"break outside the range", [](Resource& r) { r.bytes[98] = 3; }},
      {"no em", [](Resource& r) { r.Put16(r.etm + 12, 0); }},
  };
  for (const auto& c : cases) {
    // A new resource for each case, as the damage before it may have cut or overwritten the bytes.
    Resource r;
    c.apply(r);
    pcl::FontMetrics m;
    EXPECT_FALSE(pcl::ReadFontMetrics(r.bytes, m)) << c.damage;
  }
}

}  // namespace
