// The fax page writer judged by independent decoders: libtiff for the two fax codings, JBIG-KIT's
// decoder (through the tree's JBIG strip reader) for JBIG, and the TIFF directory read byte by byte.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "fax_decode.h"
#include "leafwright_testing/fax_pages.h"
#include "jbigstrip/jbig_strip.h"
#include "leafwright/fax_page_writer.h"
#include "platform/paths.h"
#include "temp_files.h"

namespace leafwright {
namespace {

using testing::Picture;
using testing::ReadAll;
using testing::WriteFile;

// Checks the fax page writer by encoding generated bitmaps and reading the results back with other
// decoders or byte by byte. Convert writes the bitmap to a file and passes it to
// EncodeBitmapToJbig, which handles all three codings in spite of its name and hands back the path
// of the new file, or an empty path with the reason in FaxLastError. Other tests drive the page
// calls themselves, in the order BeginFaxPage, EncodeFaxRows, EndFaxPage; only the first receives
// the file, so the writer holds the current page between them.
std::filesystem::path Convert(int mode, const std::vector<std::uint8_t>& bmp) {
  const auto bmpPath = WriteFile("page.bmp", bmp);
  std::filesystem::path out;
  EncodeBitmapToJbig(mode, bmpPath, out);
  EXPECT_FALSE(out.empty()) << FaxLastError();
  return out;
}

// Reads a little-endian value without a bounds check, so a caller has to know that the file
// reaches past the offset.
std::uint16_t U16At(const std::vector<std::uint8_t>& file, std::size_t at) {
  return std::uint16_t(file[at] | file[at + 1] << 8);
}
// Each byte is widened to unsigned before the shift. As a plain int, a top byte of 128 or more
// shifted by 24 would not fit.
std::uint32_t U32At(const std::vector<std::uint8_t>& file, std::size_t at) {
  return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 | std::uint32_t(file[at + 2]) << 16 |
         std::uint32_t(file[at + 3]) << 24;
}

// Every picture must survive all three codings bit for bit. Width 1727 fills 216 bytes a row with
// one bit to spare, and width 33 needs five bytes with seven spare bits, so padding taken for
// pixels would show up. With blackFirst false the palette is reversed and the same pixel bits mean
// the opposite colours. The 6000 wide case goes beyond 2560, the longest run a single fax code can
// express.
TEST(FaxPageWriter, PagesDecodeToTheirBitmapInEveryCoding) {
  struct Case {
    const char* name;
    Picture picture;
    bool blackFirst;
  };
  const std::vector<Case> cases = {
      {"white", testing::Filled(1728, 40, false), true},
      {"black", testing::Filled(1728, 40, true), true},
      {"random", testing::Random(1728, 300, 1), true},
      {"text", testing::Text(1728, 400), true},
      {"width 1727", testing::Random(1727, 120, 2), true},
      {"width 33", testing::Random(33, 50, 3), true},
      {"palette entry 0 white", testing::Random(1728, 120, 4), false},
      {"runs past 2560", testing::Random(6000, 30, 5), true},
  };
  for (const Case& c : cases) {
    for (const int mode : {kFaxCodingMh, kFaxCodingMmr, kFaxCodingJbig}) {
      const auto out = Convert(mode, testing::BmpFile(c.picture, c.blackFirst));
      const Picture decoded = testing::DecodePage(out);
      EXPECT_EQ(decoded.width, c.picture.width) << c.name << " mode " << mode;
      EXPECT_EQ(decoded.height, c.picture.height) << c.name << " mode " << mode;
      EXPECT_TRUE(decoded.black == c.picture.black) << c.name << " mode " << mode;
    }
  }
}

// The layout is fixed: an 8 byte header, a 2 byte count, 17 entries of 12 bytes from offset 10,
// the next-directory offset at 214, two resolutions at 218 and 226, and the strip at 234. The size
// check comes first because the reads that follow are unchecked.
TEST(FaxPageWriter, FullPageDirectoryInT6) {
  const auto file = ReadAll(Convert(kFaxCodingMmr, testing::BmpFile(testing::Text(1728, 2332))));
  ASSERT_GT(file.size(), 234u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 2), "II");
  EXPECT_EQ(U16At(file, 2), 42);
  EXPECT_EQ(U32At(file, 4), 8u);
  EXPECT_EQ(U16At(file, 8), 17);
  // tag, type, count, value of each entry, in order.
  const std::vector<std::array<std::uint32_t, 4>> entries = {
      {254, 4, 1, 2},   {256, 4, 1, 1728}, {257, 4, 1, 2332}, {258, 3, 1, 1}, {259, 3, 1, 4},          {262, 3, 1, 0},
      {266, 3, 1, 2},   {273, 4, 1, 234},  {274, 3, 1, 1},    {277, 3, 1, 1}, {278, 4, 1, 2332},       {279, 4, 1, 0},
      {282, 5, 1, 218}, {283, 5, 1, 226},  {293, 4, 1, 0},    {296, 3, 1, 2}, {297, 3, 2, 0x00010000},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 10 + 12 * i;
    EXPECT_EQ(U16At(file, at), entries[i][0]) << i;
    EXPECT_EQ(U16At(file, at + 2), entries[i][1]) << i;
    EXPECT_EQ(U32At(file, at + 4), entries[i][2]) << i;
    // Entry 279, the strip's byte count, depends on the compressed data, so its 0 in the table is
    // only a placeholder; the real value is checked against the file size below.
    if (entries[i][0] != 279) EXPECT_EQ(U32At(file, at + 8), entries[i][3]) << i;
  }
  // The byte count is entry 11, counting from 0, and its value lies 8 bytes into the entry. It has
  // to be even and account for everything after offset 234.
  const std::uint32_t stripBytes = U32At(file, 10 + 12 * 11 + 8);
  EXPECT_EQ(stripBytes % 2, 0u);
  EXPECT_EQ(file.size(), 234u + stripBytes);
  // Zero marks the last directory of the chain; a page appended later is linked here.
  EXPECT_EQ(U32At(file, 214), 0u);
  for (const std::size_t at : {218, 226}) {
    EXPECT_EQ(U32At(file, at), 200u);
    EXPECT_EQ(U32At(file, at + 4), 1u);
  }
}

TEST(FaxPageWriter, WhiteRowIsOneVerticalCodeAndThePageEndsWithTwoEndOfLines) {
  const auto file = ReadAll(Convert(kFaxCodingMmr, testing::BmpFile(testing::Filled(8, 1, false))));
  // V0 "1", then 000000000001 twice, least significant bit first, in 16-bit words.
  const std::vector<std::uint8_t> strip(file.begin() + 234, file.end());
  // The codes take 1 + 12 + 12 = 25 bits and are padded to 32. Counted from the least significant
  // bit, the ones fall on bits 0, 12 and 24, which gives 0x01, 0x10, 0x00 and 0x01.
  EXPECT_EQ(strip, (std::vector<std::uint8_t>{0x01, 0x10, 0x00, 0x01}));
}

// This directory has 16 entries, one fewer than for T.6, so everything behind it moves up by 12
// and the strip starts at 222 instead of 234. In the strip's header the numbers are big-endian:
// 0x06C0 is the width 1728 and 0x012C the height 300.
TEST(FaxPageWriter, JbigStripStartsWithTheImageHeader) {
  const auto file = ReadAll(Convert(kFaxCodingJbig, testing::BmpFile(testing::Random(1728, 300, 9))));
  EXPECT_EQ(U16At(file, 8), 16);
  EXPECT_EQ(U32At(file, 10 + 12 * 7 + 8), 222u);  // StripOffsets = entries' start + 212
  const std::vector<std::uint8_t> header(file.begin() + 222, file.begin() + 242);
  EXPECT_EQ(header,
            (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 0, 0x06, 0xC0, 0, 0, 0x01, 0x2C, 0, 0, 0, 128, 8, 0, 0, 0}));
  EXPECT_EQ(file.size() % 2, 0u);
  EXPECT_EQ(U32At(file, 10 + 12 * 11 + 8), file.size() - 222);
}

// Adding a page also rewrites the one before it: a file of one page says 0 of 1, and afterwards
// both directories must give a total of 2. The two pages differ in height and content, so reading
// the wrong one fails the comparison.
TEST(FaxPageWriter, AppendedPageIsCountedAndLinked) {
  const Picture first = testing::Random(1728, 100, 11), second = testing::Text(1728, 120);
  for (const int mode : {kFaxCodingMh, kFaxCodingMmr, kFaxCodingJbig}) {
    const auto path = Convert(mode, testing::BmpFile(first));
    FaxBitmap bitmap;
    ASSERT_TRUE(LoadBitmapFile(WriteFile("second.bmp", testing::BmpFile(second)), bitmap));
    {
      // The inner block ends the descriptor's life before libtiff opens the same path.
      auto file = FaxFileDescriptor::Open(path);
      ASSERT_TRUE(file);
      ASSERT_TRUE(BeginFaxPage(bitmap.width, bitmap.height, bitmap.whiteByte, mode, 200, *file));
      ASSERT_TRUE(EncodeFaxRows(bitmap.pixels, bitmap.height));
      ASSERT_TRUE(EndFaxPage());
    }
    std::unique_ptr<TIFF, testing::TiffClose> tiff(TIFFOpen(path.c_str(), "r"));
    ASSERT_TRUE(tiff);
    EXPECT_EQ(TIFFNumberOfDirectories(tiff.get()), 2) << mode;
    for (tdir_t page = 0; page < 2; ++page) {
      ASSERT_TRUE(TIFFSetDirectory(tiff.get(), page));
      std::uint16_t index = 0, total = 0;
      ASSERT_TRUE(TIFFGetField(tiff.get(), TIFFTAG_PAGENUMBER, &index, &total));
      EXPECT_EQ(index, page);
      EXPECT_EQ(total, 2);
    }
    tiff.reset();
    EXPECT_TRUE(testing::DecodePage(path, 0).black == first.black) << mode;
    EXPECT_TRUE(testing::DecodePage(path, 1).black == second.black) << mode;
  }
}

// Appending has to find the last directory by following the links, so a broken chain must neither
// hang nor fail it. Offset 8 is the first directory itself, which makes a loop, and 0x7FFFFFF0
// lies far beyond the file. The new page is still accepted in both cases.
TEST(FaxPageWriter, DirectoryWalkStopsAtALoopOrAnOffsetOutsideTheFile) {
  for (const std::uint32_t next : {8u, 0x7FFFFFF0u}) {
    auto file = ReadAll(Convert(kFaxCodingMmr, testing::BmpFile(testing::Filled(64, 4, false))));
    // The link after 17 entries is at 10 + 12 * 17 = 214, stored low byte first.
    for (int i = 0; i < 4; ++i) file[214 + i] = std::uint8_t(next >> (8 * i));
    const auto path = WriteFile("looped.tif", file);
    auto handle = FaxFileDescriptor::Open(path);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(BeginFaxPage(64, 4, 0xFF, kFaxCodingMmr, 200, *handle)) << next;
    EXPECT_TRUE(EndFaxPage());
  }
}

// Writing may fail in any of the three calls, and the chain of && stops at the first that does.
// Noise of 1728 by 200 is 43200 bytes of pixels and hardly compresses, so even the limit of 1000
// is passed in every coding.
TEST(FaxPageWriter, AFullDiskFailsThePage) {
  FaxBitmap bitmap;
  ASSERT_TRUE(LoadBitmapFile(WriteFile("page.bmp", testing::BmpFile(testing::Random(1728, 200, 7))), bitmap));
  for (const int mode : {kFaxCodingMh, kFaxCodingMmr, kFaxCodingJbig}) {
    for (const std::size_t limit : {std::size_t{100}, std::size_t{1000}}) {
      testing::MemoryFaxFile disk(limit);
      const bool ok = BeginFaxPage(bitmap.width, bitmap.height, bitmap.whiteByte, mode, 200, disk) &&
                      EncodeFaxRows(bitmap.pixels, bitmap.height) && EndFaxPage();
      EXPECT_FALSE(ok) << mode << " " << limit;
      EXPECT_FALSE(FaxLastError().empty());
    }
  }
}

// Each case changes one header field of a good 64 by 8 bitmap or cuts the file short, so a refusal
// can be put down to that one change. The height bytes F8 FF FF FF are -8, a top-down bitmap, and
// the width bytes 0 0 1 0 are 65536.
TEST(FaxPageWriter, MalformedBitmapsLeaveNoFile) {
  const auto good = testing::BmpFile(testing::Filled(64, 8, false));
  // Overwrites bytes in a copy of the good file and never makes it longer, so the offset plus the
  // new bytes must lie within it.
  auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    auto file = good;
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(at));
    return file;
  };
  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"signature", with(0, {'B', 'A'})},
      {"core header", with(14, {12, 0, 0, 0})},
      {"24 bits", with(28, {24, 0})},
      {"compressed", with(30, {1, 0, 0, 0})},
      {"16 palette entries", with(46, {16, 0, 0, 0})},
      {"pixels elsewhere", with(10, {70, 0, 0, 0})},
      {"top-down", with(22, {0xF8, 0xFF, 0xFF, 0xFF})},
      {"zero width", with(18, {0, 0, 0, 0})},
      {"huge width", with(18, {0, 0, 1, 0})},
      {"pixels cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
  };
  const auto temp = platform::KnownFolder(platform::Folder::Temp);
  for (const auto& [name, bytes] : cases) {
    const auto bmp = WriteFile("bad.bmp", bytes);
    // A path left over from before must be cleared on failure, or a caller would take it for a
    // finished page.
    std::filesystem::path out = "stale";
    EncodeBitmapToJbig(kFaxCodingMmr, bmp, out);
    EXPECT_TRUE(out.empty()) << name;
    EXPECT_EQ(FaxLastError(), kFaxErrorBadBitmap) << name;
  }
  std::filesystem::path out;
  EncodeBitmapToJbig(kFaxCodingMmr, temp / "missing.bmp", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(FaxLastError(), kFaxErrorNoBitmap);
  // Runs after all twelve failed conversions, so an output file left behind by any one of them is
  // found.
  for (const auto& entry : std::filesystem::directory_iterator(temp))
    EXPECT_NE(entry.path().filename().string().substr(0, 3), "fax") << entry.path();
}

}  // namespace
}  // namespace leafwright
