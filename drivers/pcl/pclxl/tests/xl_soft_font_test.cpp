// The soft font cache: slot reuse with RemoveFont read back by the independent reader, memory that
// stays within five fonts however many a job uses, lookups, names, and the resident rows.
#include "kodoxl/xl_soft_font.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define XL_TEST_ASAN 1
#endif
#ifdef XL_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include "kodoxl/xl_resident_fonts.h"
#include "pclcommon/resident_faces.h"
#include "pclcommon/truetype.h"
#include "xl_test_stream.h"

using namespace kodoxl;

namespace {

// Both branches return the bytes the heap holds at this moment, so the difference between two
// calls is what was kept in between. AddressSanitizer replaces malloc with its own allocator, so
// its own counter is read in that build.
std::size_t HeapInUse() {
#ifdef XL_TEST_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Holds the slot array together with the two counters that TakeXlSoftFontSlot updates on each
// take. The destructor clears every slot, so the glyph arrays are given back even when an ASSERT
// leaves a test early.
struct Cache {
  XlSoftFontSlot slots[kXlSoftFontSlots] = {};
  int32_t used = 0, next = 0;
  ~Cache() {
    for (XlSoftFontSlot& slot : slots) ClearXlSoftFontSlot(slot);
  }
};

// Takes a slot for font `uniq` as a new outline font of `count` glyphs would.
int NewFont(XlStream* stream, Cache& cache, uint32_t uniq, const std::vector<uint32_t>& handles) {
  // The slot must be taken before it is filled: on reuse, the RemoveFont for the previous font is
  // built from what the slot still holds.
  const int index = TakeXlSoftFontSlot(stream, cache.slots, cache.used, cache.next);
  XlSoftFontSlot& slot = cache.slots[index];
  slot.uniq = uniq;
  slot.ttUniq = uniq;
  // The face name carries the number in decimal while the download name shows uniq in hex, so font
  // 0x100 becomes "OT:100:Face 256:n".
  std::snprintf(slot.faceName, sizeof slot.faceName, "Face %u", uniq);
  EXPECT_TRUE(SetXlSoftFontGlyphs(slot, handles.data(), handles.size()));
  return index;
}

// Fonts 0x100 to 0x104 fill slots 0 to 4 without writing anything. The sixth font then evicts slot
// 0 and the seventh slot 1, and `used` stays at 5 because reuse adds no slot.
TEST(XlSoftFontTest, ASixthFontRemovesSlotZerosFirst) {
  auto stream = xl_tests::KeptStream();
  Cache cache;
  const std::vector<uint32_t> handles(10, 1);
  for (uint32_t font = 0; font < 5; ++font) EXPECT_EQ(NewFont(stream.get(), cache, 0x100 + font, handles), int(font));
  EXPECT_TRUE(xl_tests::Listing(stream.get()).lines.empty());
  EXPECT_EQ(NewFont(stream.get(), cache, 0x105, handles), 0);
  EXPECT_EQ(cache.used, 5);
  EXPECT_EQ(NewFont(stream.get(), cache, 0x106, handles), 1);
  EXPECT_EQ(xl_tests::Listing(stream.get()).lines,
            (std::vector<std::string>{"RemoveFont FontName=\"OT:100:Face 256:n\"",
                                      "RemoveFont FontName=\"OT:101:Face 257:n\""}));
  EXPECT_EQ(cache.slots[0].uniq, 0x105u);
}

TEST(XlSoftFontTest, AJobOfTwoHundredFontsHoldsFiveFontsArrays) {
  auto stream = xl_tests::KeptStream();
  Cache cache;
  std::vector<uint32_t> handles(kXlMaxSoftFontGlyphs);
  std::iota(handles.begin(), handles.end(), 0u);
  // Budget for one font at the largest glyph count: a four-byte handle plus one byte for each
  // glyph.
  const std::size_t oneFont = kXlMaxSoftFontGlyphs * (sizeof(uint32_t) + 1);
  // Taken after the stream and the handle list exist, so neither counts towards the growth
  // measured below.
  const std::size_t before = HeapInUse();
  for (uint32_t font = 0; font < 200; ++font) {
    NewFont(stream.get(), cache, font, handles);
    // Five live fonts fit below this limit, with one font's budget left over for smaller
    // allocations. An array leaked on each reuse would pass it within the first few rounds.
    ASSERT_LT(HeapInUse() - before, 6 * oneFont) << font;
  }
  EXPECT_EQ(stream->errorState, 0);
  ReleaseXlFonts(stream.get(), cache.slots, kXlSoftFontSlots, cache.used, cache.next);
  EXPECT_LT(HeapInUse() - before, oneFont);
  EXPECT_EQ(cache.used, 0);
  EXPECT_EQ(cache.next, 0);
  for (const XlSoftFontSlot& slot : cache.slots) EXPECT_EQ(slot.glyphHandles, nullptr);
  // 195 fonts removed on reuse, the last five at the release.
  const auto lines = xl_tests::Listing(stream.get()).lines;
  EXPECT_EQ(lines.size(), 200u);
  // Slots are reused in turn, so fonts 195 to 199 end in slots 0 to 4. The release goes through
  // them in slot order, which makes font 199, hex C7, the last one removed.
  EXPECT_EQ(lines.back(), "RemoveFont FontName=\"OT:C7:Face 199:n\"");
}

TEST(XlSoftFontTest, LookupsNamesAndCopies) {
  Cache cache;
  // Set by hand because no slot is taken through the cache here; the lookup gets this count as its
  // bound.
  cache.used = 3;
  cache.slots[0] = {};
  cache.slots[0].uniq = 1;
  cache.slots[0].ttUniq = 10;
  cache.slots[0].flags = 0x2000;
  cache.slots[1].uniq = 2;
  cache.slots[1].ttUniq = 20;
  cache.slots[1].flags = kXlBitmapFontFlag;
  cache.slots[2].uniq = 3;
  cache.slots[2].ttUniq = 10;
  // An outline lookup matches on uniq alone, as 1 finds slot 0 despite another ttUniq and other
  // flags. Failing that, it needs ttUniq and flags to agree: 10 with 0x2000 gives slot 0, 10 with
  // 0 gives slot 2, 10 with 0x4000 nothing. A bitmap lookup needs uniq, ttUniq and flags together,
  // and neither kind returns a slot of the other.
  const struct {
    uint32_t uniq;
    uint64_t ttUniq;
    uint32_t flags;
    bool bitmap;
    int slot;
  } finds[] = {{1, 99, 0, false, 0},       {9, 10, 0x2000, false, 0}, {9, 10, 0, false, 2},
               {9, 10, 0x4000, false, -1}, {2, 20, 0, true, 1},       {2, 21, 0, true, -1},
               {2, 20, 0x2000, true, -1},  {2, 20, 0, false, -1},     {1, 10, 0x2000, true, -1}};
  for (const auto& f : finds)
    EXPECT_EQ(FindXlSoftFont(cache.slots, cache.used, f.uniq, f.ttUniq, f.flags, f.bitmap), f.slot) << f.uniq;

  XlSoftFontSlot slot{};
  slot.uniq = 0x1A2B;
  std::strcpy(slot.faceName, "Arial");
  // 0x2000 adds "b" and 0x4000 adds "i"; with neither the suffix is "n". The prefix follows the
  // outline argument, not the slot's flags.
  const struct {
    uint32_t flags;
    bool outline;
    const char* name;
  } names[] = {{0x2000, true, "OT:1A2B:Arial:b"},
               {0x4000, true, "OT:1A2B:Arial:i"},
               {0x6000, false, "BM:1A2B:Arial:bi"},
               {0, false, "BM:1A2B:Arial:n"}};
  for (const auto& n : names) {
    slot.flags = n.flags;
    EXPECT_EQ(BuildXlDownloadName(slot, n.outline), std::strlen(n.name));
    EXPECT_STREQ(slot.downloadName, n.name);
  }
  // The longest face still makes a whole name.
  std::memset(slot.faceName, 'F', 80);
  slot.faceName[80] = '\0';
  slot.uniq = 0xFFFFFFFF;
  slot.flags = 0x6000;
  // "OT:" is 3, "FFFFFFFF:" 9, the 80 letters with their colon 81 and "bi" 2, so 95 characters
  // without the terminator.
  EXPECT_EQ(BuildXlDownloadName(slot, true), 3 + 9 + 81 + 2u);

  const uint32_t handles[] = {5, 6, 7};
  ASSERT_TRUE(SetXlSoftFontGlyphs(slot, handles, 3));
  MarkXlGlyphDownloaded(slot, 2);
  MarkXlGlyphDownloaded(slot, 9999);  // beyond the bit set: ignored
  XlSoftFontSlot copy{};
  ASSERT_TRUE(CopyXlSoftFontSlot(slot, copy));
  // The copy must own a separate array, since each slot is cleared on its own and a shared one
  // would be freed twice.
  EXPECT_NE(copy.glyphHandles, slot.glyphHandles);
  EXPECT_EQ(copy.glyphHandles[2], 7u);
  EXPECT_TRUE(XlGlyphDownloaded(copy, 2));
  EXPECT_FALSE(XlGlyphDownloaded(copy, 1));
  EXPECT_FALSE(XlGlyphDownloaded(copy, 9999));
  // A count of zero is reported as failure, yet it still drops the array the slot had. The copy
  // keeps its own, which is why only the copy is cleared at the end.
  EXPECT_FALSE(SetXlSoftFontGlyphs(slot, handles, 0));
  EXPECT_EQ(slot.glyphHandles, nullptr);
  ClearXlSoftFontSlot(copy);
}

TEST(XlResidentFontsTest, RowsNamesAndJapaneseFaces) {
  // Names are padded with spaces to exactly 16 characters, so a shorter one such as "MS Gothic"
  // must keep its trailing blanks.
  for (const XlResidentRow& row : kXlResidentFontRows) EXPECT_EQ(std::strlen(row.xlName), 16u) << row.faceName;
  EXPECT_STREQ(kXlResidentFontRows[0].faceName, "Coronet");
  EXPECT_STREQ(kXlResidentFontRows[77].xlName, "ZapfDingbats    ");
  // A run takes rows 0 to 77 by the common face table's row numbers.
  for (int row = 0; row < kXlFirstJapaneseRow; ++row)
    EXPECT_STREQ(kXlResidentFontRows[row].faceName, pcl::kResidentFaces[row].faceName) << row;
  EXPECT_EQ(FindXlJapaneseRow("MS Gothic"), 79);
  // Written as byte escapes so that the compared bytes do not depend on the encoding of the source
  // file.
  EXPECT_EQ(FindXlJapaneseRow("\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9"), 80);
  EXPECT_EQ(FindXlJapaneseRow("Arial"), std::nullopt);
  EXPECT_STREQ(kXlResidentFontRows[79].xlName, "MS Gothic       ");
  for (int row = 78; row < 82; ++row) EXPECT_EQ(pcl::SymbolSetValue(kXlResidentFontRows[row].selection), 619);
}

}  // namespace
