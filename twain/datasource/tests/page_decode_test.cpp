// Scan box pages made by the simulator's page maker (libtiff, JBIG-KIT, libjpeg) from a picture,
// decoded through the data source and compared with the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devicesim/page_maker.h"
#include "devicesim_testing/cut_pages.h"
#include "expected_bitmap.h"
#include "twain_datasource_testing/page_pictures.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "tiff_builder.h"
#include "twain_datasource/jpeg_page.h"
#include "twain_datasource/page_bitmap.h"
#include "twain_datasource/page_cache.h"
#include "twain_datasource/page_convert.h"
#include "twain_datasource/source_kind.h"
#include "twain_datasource/tiff_page.h"

namespace tavds {
// Pages made from a known picture are taken through the decoder at two levels. Some tests call the
// decoder on bytes in memory. The others write the bytes to a page file in the temporary folder,
// convert that file, and read the result back from the bitmap file or from the current bitmap,
// which the conversions share and the latest one sets. The fixture creates the folder before a
// test and gathers the texts of message boxes, so a test can also check what the user would read.
// Within a looped test the cases take rising file ids, so one case's files are not mistaken for
// another's.
const SourceKind kSourceKind{Transport::Network, "SOFTWARE\\Tervane\\%s\\TWAIN\\Network"};
}  // namespace tavds

namespace tavds {
namespace {

using devicesim::PageCoding;
using devicesim::PageImage;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Decodes the first page of a TIFF held in memory. The decoder hands over blocks of rows, and
// `count` is a number of rows, not bytes, hence the product with `bytesPerRow`. Joined in the
// order they come, the blocks make up the whole page.
std::string DecodedRows(const std::string& file) {
  MemoryTiffInput input(file);
  const TiffPage page = OpenTiffPage(input, 0);
  std::string rows;
  const bool intact = DecodeTiffPage(page, input, [&](const std::uint8_t* data, std::size_t count) {
    rows.append(reinterpret_cast<const char*>(data), count * page.bytesPerRow);
  });
  EXPECT_TRUE(intact);
  return rows;
}

class PageDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      boxes_.push_back(platform::WideToUtf8(request.text));
      return IDOK;
    });
    // A fatal failure here keeps the test body from running, so no test writes page files without
    // a folder.
    ASSERT_TRUE(CreateTemporaryFolder());
  }
  void TearDown() override {
    DeleteTemporaryFolder();
    // The hook captures `this`, so it must not outlive the fixture.
    platform::SetMessageBoxHook({});
  }

  std::vector<std::string> boxes_;
};

// One way of coding a page and the size of its picture. A `rowsPerStrip` of 0 stands for a single
// strip, as in the cases named so.
struct TiffCase {
  const char* name;
  PageCoding coding;
  bool bigEndian;
  int fillOrder;
  std::uint32_t rowsPerStrip;
  std::uint32_t width;
  std::uint32_t height;
};

// Widths such as 37 and 2501 are not whole bytes, so the padding at a row's end is checked too: 37
// pixels take 8 bytes in a row padded to 32 bits. Strips of 40 or 64 rows do not divide 300, so
// the last strip is shorter: 300 rows in strips of 64 make four full strips and one of 44. The
// width 7296 is the widest used here; BadPagesFailClearlyAndDropThePageFile expects 7297 to be
// refused.
constexpr TiffCase kTiffCases[] = {
    {"MH II one strip", PageCoding::Mh, false, 1, 0, 2501, 300},
    {"MH FillOrder 2", PageCoding::Mh, false, 2, 0, 700, 90},
    {"MR MM strips of 40", PageCoding::Mr, true, 1, 40, 1001, 300},
    {"MR FillOrder 2 MM", PageCoding::Mr, true, 2, 0, 37, 50},
    {"MMR II strips of 64", PageCoding::Mmr, false, 1, 64, 2501, 300},
    {"MMR MM FillOrder 2", PageCoding::Mmr, true, 2, 0, 37, 50},
    {"MMR wide runs", PageCoding::Mmr, false, 1, 0, 7296, 60},
    // Taller than the decoder's block of rows: the rows after a block's end are coded against its
    // last row.
    {"MMR past a block", PageCoding::Mmr, false, 1, 0, 7296, 1300},
    {"MR past a block", PageCoding::Mr, false, 1, 0, 4000, 2200},
    {"JBIG II one strip", PageCoding::Jbig, false, 1, 0, 2501, 300},
    {"JBIG MM strips of 100", PageCoding::Jbig, true, 1, 100, 1001, 300},
    {"JBIG narrow", PageCoding::Jbig, false, 1, 0, 37, 50},
};

TEST_F(PageDecode, TiffPagesDecodeToThePictureRowsAndBitmapFile) {
  DWORD fileId = 0x100;
  for (const TiffCase& c : kTiffCases) {
    SCOPED_TRACE(c.name);
    const PageImage picture = devicesim::BlackAndWhite(page_testing::TextLikePicture(c.width, c.height));
    const std::string file = devicesim::MakeTiffPage(picture, {.coding = c.coding,
                                                               .bigEndian = c.bigEndian,
                                                               .fillOrder = c.fillOrder,
                                                               .rowsPerStrip = c.rowsPerStrip,
                                                               .xResolution = 300,
                                                               .yResolution = 300});
    const std::string expected = SourceRows(picture);
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both on a
    // mismatch, and the page of 7296 by 1300 has 912 * 1300 = 1,185,600 bytes of rows.
    EXPECT_TRUE(DecodedRows(file) == expected) << "rows differ";

    const std::filesystem::path pageFile = BoxPageImageFile(++fileId, 1);
    WriteFile(pageFile, file);
    PageImageInfo info;
    // Null targets take the preview route. A TIFF page keeps its full size there, whereas a JPEG
    // page is reduced to an eighth.
    ASSERT_TRUE(ConvertTiffPageToBitmap(pageFile, 1, nullptr, info));
    EXPECT_EQ(info.width, static_cast<int>(c.width));
    EXPECT_EQ(info.height, static_cast<int>(c.height));
    EXPECT_EQ(info.xResolution, 300);
    EXPECT_TRUE(ReadFile(PageBitmapFile(pageFile, 1)) == ExpectedBmp(c.width, c.height, 300, expected))
        << "bitmap file differs";
    EXPECT_EQ(CurrentBitmap().path, PageBitmapFile(pageFile, 1));
  }
  EXPECT_TRUE(boxes_.empty());
}

// A transfer's page is held in memory, no bitmap file written: the same header, palette and rows
// as the bitmap file the preview route writes, until the rows are released after delivery.
TEST_F(PageDecode, ATransfersPageIsHeldInMemoryAsItsBitmapFileWouldBe) {
  const std::filesystem::path tiffFile = BoxPageImageFile(0x700, 1), jpegFile = BoxPageImageFile(0x701, 1);
  WriteFile(tiffFile, devicesim::MakeTiffPage(devicesim::BlackAndWhite(page_testing::TextLikePicture(301, 90)),
                                              {.coding = PageCoding::Mmr, .xResolution = 300, .yResolution = 300}));
  WriteFile(jpegFile, devicesim::MakeJpegPage(page_testing::ColourPicture(203, 117), 150, 95));
  struct Case {
    const char* name;
    // A reference to one of the two paths above, which outlive the array.
    const std::filesystem::path& file;
    ConversionTargets targets;
  } cases[] = {{"1 bit", tiffFile, {.pixelType = TWPT_BW}},
               {"8 bits", jpegFile, {.pixelType = TWPT_GRAY}},
               {"24 bits", jpegFile, {.pixelType = TWPT_RGB}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The conditional yields a function pointer, so both converters must keep the same signature.
    // A call through a pointer has no default arguments, which is why the output is spelled out in
    // both calls below.
    const auto convert = c.file == tiffFile ? ConvertTiffPageToBitmap : ConvertJpegPageToBitmap;
    PageImageInfo info;
    ASSERT_TRUE(convert(c.file, 1, &c.targets, info, PageOutput::BitmapFile));
    const std::string bmp = ReadFile(PageBitmapFile(c.file, 1));
    // The file has been read and must go now, or the check after the conversion to memory would
    // find this one.
    std::filesystem::remove(PageBitmapFile(c.file, 1));

    ASSERT_TRUE(convert(c.file, 1, &c.targets, info, PageOutput::Memory));
    EXPECT_FALSE(std::filesystem::exists(PageBitmapFile(c.file, 1)));
    EXPECT_TRUE(CurrentBitmap().path.empty());
    const HGLOBAL dib = LoadCurrentDib();
    ASSERT_NE(dib, nullptr);
    // A packed bitmap starts at the info header, so the 14 bytes of the file header are skipped.
    // The lengths are compared as well, so the size of the memory block has to match the rest of
    // the file exactly.
    EXPECT_TRUE(std::string(static_cast<const char*>(GlobalLock(dib)), GlobalSize(dib)) == bmp.substr(14))
        << "the packed bitmap differs from the file";
    GlobalUnlock(dib);
    // Kept in a variable because it is compared with the header again after the release. The rows
    // are the last part of the bitmap file, so its last `size` bytes are what the copy must give.
    const std::size_t size = CurrentBitmap().header.biSizeImage;
    std::string rows(size, '\0');
    ASSERT_TRUE(CopyCurrentRows(0, rows.data(), size));
    EXPECT_TRUE(rows == bmp.substr(bmp.size() - size));
    // Starts on the last byte and asks for two, one too many. The 1 bit page has 90 rows of 40
    // bytes, 3600 in all, and the request would end at 3601.
    EXPECT_FALSE(CopyCurrentRows(size - 1, rows.data(), 2)) << "past the rows";

    ReleaseCurrentRows();
    // Even a single byte from the start is refused once the rows are gone.
    EXPECT_FALSE(CopyCurrentRows(0, rows.data(), 1));
    EXPECT_EQ(LoadCurrentDib(), nullptr);
    EXPECT_EQ(CurrentBitmap().header.biSizeImage, size) << "the header stays";
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(PageDecode, CentimetreResolutionOfABigEndianPageIsConvertedToInches) {
  const PageImage picture = devicesim::BlackAndWhite(page_testing::TextLikePicture(64, 20));
  // Resolution unit 3 is the centimetre in TIFF: 80 dots per centimetre * 2.54 = 203.2 per inch,
  // held as the whole number 203.
  const std::string file = devicesim::MakeTiffPage(
      picture,
      {.coding = PageCoding::Mh, .bigEndian = true, .resolutionUnit = 3, .xResolution = 80, .yResolution = 80});
  ASSERT_EQ(file.substr(0, 2), "MM");
  MemoryTiffInput input(file);
  const TiffPage page = OpenTiffPage(input, 0);
  EXPECT_EQ(page.xResolution, 203u);
  EXPECT_EQ(page.yResolution, 203u);
  EXPECT_EQ(page.coding, TiffPage::Coding::Mh);
}

TEST_F(PageDecode, JpegPagesDecodeNearThePictureAndAsAnEighthForThePreview) {
  const devicesim::Picture picture = page_testing::ColourPicture(203, 117);
  const std::filesystem::path pageFile = BoxPageImageFile(0x300, 1);
  WriteFile(pageFile, devicesim::MakeJpegPage(picture, 150, 95));

  PageImageInfo info;
  const ConversionTargets rgb{.pixelType = TWPT_RGB};
  ASSERT_TRUE(ConvertJpegPageToBitmap(pageFile, 1, &rgb, info));
  EXPECT_EQ(info.width, 203);
  EXPECT_EQ(info.xResolution, 150);
  const std::string bmp = ReadFile(PageBitmapFile(pageFile, 1));
  // 54 bytes of headers, with no palette at 24 bits, then 117 rows. A row has 203 * 3 = 609 bytes
  // of pixels and is padded to 612.
  ASSERT_EQ(bmp.size(), 54u + ((203 * 3 + 3) / 4 * 4) * 117);
  long worst = 0;
  for (std::uint32_t y = 0; y < 117; ++y)
    for (std::uint32_t x = 0; x < 203; ++x)
      for (int c = 0; c < 3; ++c) {
        // Row `y` of the file is compared with row `y` of the picture, without a flip, so the file
        // must hold the top row first.
        const auto got = static_cast<std::uint8_t>(bmp[54 + y * ((203 * 3 + 3) / 4 * 4) + x * 3 + c]);
        const std::uint8_t want = picture.rgb[(y * 203 + x) * 3 + (2 - c)];  // blue, green, red
        worst = std::max(worst, std::labs(long{got} - want));
      }
  // JPEG is lossy, so the test bounds the largest difference found in a colour value instead of
  // asking for equal bytes.
  EXPECT_LE(worst, 12);

  // Without targets the page is decoded at an eighth, rounded up: 203 / 8 = 25.4 gives 26 and 117
  // / 8 = 14.6 gives 15.
  ASSERT_TRUE(ConvertJpegPageToBitmap(pageFile, 1, nullptr, info));
  EXPECT_EQ(info.width, 26);
  EXPECT_EQ(info.height, 15);
  EXPECT_EQ(CurrentBitmap().header.biBitCount, 24);
  EXPECT_EQ(CurrentBitmap().header.biWidth, 26);
  EXPECT_TRUE(boxes_.empty());
}

// A page whose data ends early decodes as far as it goes (white below a CCITT strip's cut, grey
// below a JPEG file's): it is converted and marked damaged, the user reads "Unable to download the
// file.", and the page file stays.
TEST_F(PageDecode, PagesCutShortAreConvertedAndReportedAsDamaged) {
  const PageImage picture = devicesim::BlackAndWhite(page_testing::TextLikePicture(301, 90));
  const std::string expected = SourceRows(picture);
  // Bytes in a row padded to 32 bits: 301 pixels need ten words, so 40 bytes.
  const std::size_t stride = (301 + 31) / 32 * 4;
  DWORD fileId = 0x600;
  for (const PageCoding coding : {PageCoding::Mh, PageCoding::Mr, PageCoding::Mmr}) {
    SCOPED_TRACE(static_cast<int>(coding));
    const std::string file =
        devicesim::testing::CutTiffStrip(devicesim::MakeTiffPage(picture, {.coding = coding}), 300);
    MemoryTiffInput input(file);
    const TiffPage page = OpenTiffPage(input, 0);
    std::string rows;
    // Missing data makes the decoder return false after it has delivered rows; it does not throw,
    // as it does for the refused pages below.
    EXPECT_FALSE(DecodeTiffPage(page, input, [&](const std::uint8_t* data, std::size_t count) {
      rows.append(reinterpret_cast<const char*>(data), count * page.bytesPerRow);
    }));
    // The page keeps its full height of 90 rows, 3600 bytes. This must hold before the last row is
    // picked out by its distance from the end.
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows.substr(0, stride * 4), expected.substr(0, stride * 4)) << "the rows before the cut";
    // A set bit is white, and the padding bits of the row are set too.
    EXPECT_EQ(rows.substr(rows.size() - stride), std::string(stride, '\xFF')) << "white below it";

    const std::filesystem::path pageFile = BoxPageImageFile(++fileId, 1);
    WriteFile(pageFile, file);
    // Exactly one text is expected for a case, so those of the case before must go.
    boxes_.clear();
    PageImageInfo info;
    EXPECT_TRUE(ConvertTiffPageToBitmap(pageFile, 1, nullptr, info));
    EXPECT_TRUE(info.damaged);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to download the file."});
    EXPECT_TRUE(std::filesystem::exists(pageFile));
  }
  const std::string jpeg = devicesim::MakeJpegPage(page_testing::ColourPicture(160, 120), 200);
  const std::filesystem::path pageFile = BoxPageImageFile(++fileId, 1);
  WriteFile(pageFile, devicesim::testing::CutJpeg(jpeg, jpeg.size() * 2 / 3));
  boxes_.clear();
  PageImageInfo info;
  const ConversionTargets rgb{.pixelType = TWPT_RGB};
  EXPECT_TRUE(ConvertJpegPageToBitmap(pageFile, 1, &rgb, info));
  EXPECT_TRUE(info.damaged);
  EXPECT_EQ(info.height, 120);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to download the file."});
  // The whole page replaces the cut one under the same path, and `info` is used again, so the
  // conversion has to read the file anew and clear the damaged mark itself.
  WriteFile(pageFile, jpeg);
  boxes_.clear();
  EXPECT_TRUE(ConvertJpegPageToBitmap(pageFile, 1, &rgb, info));
  EXPECT_FALSE(info.damaged);
  EXPECT_TRUE(boxes_.empty());
}

// Pages the source refuses: the user reads "Unable to download the file." and the page file goes,
// so the next attempt downloads it again.
TEST_F(PageDecode, BadPagesFailClearlyAndDropThePageFile) {
  using page_testing::BuildTiff;
  using page_testing::PageEntries;
  const PageImage small = devicesim::BlackAndWhite(page_testing::TextLikePicture(64, 16));
  const std::string mmr = devicesim::EncodeMmrPage(small);
  // Builds the small MMR page with one directory entry replaced. An entry is found by its tag, so
  // a tag that PageEntries does not write would change nothing and leave the page well formed.
  auto withEntry = [&](std::uint32_t width, std::uint32_t height, page_testing::TiffEntry entry) {
    auto entries = PageEntries(width, height, 4, static_cast<std::uint32_t>(mmr.size()));
    for (auto& e : entries)
      if (e.tag == entry.tag) e = entry;
    return BuildTiff(entries, mmr);
  };
  // A JBIG page (its strip right after the header) whose image header claims two planes.
  std::string twoPlanes = devicesim::MakeTiffPage(small, {.coding = PageCoding::Jbig});
  // Makes sure the JBIG header is where the next line changes it: the strip follows the 8 bytes of
  // the TIFF header, and the third byte of a JBIG header is the number of planes. The length 4 is
  // given because the literal contains zero bytes.
  EXPECT_EQ(twoPlanes.substr(8, 4), std::string("\0\0\1\0", 4));
  twoPlanes[10] = 2;
  // The entries are written as tag, type, count and values: 256 is the width, 257 the height, 273
  // the strip offsets, 279 the strip byte counts, 282 and 283 the resolutions. Type 4 is a 32-bit
  // number and type 5 a fraction, so {300, 0} is 300 over zero.
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"uncompressed", devicesim::MakeTiffPage(small, {.coding = PageCoding::Uncompressed})},
      {"JBIG of two planes", twoPlanes},
      {"strip beyond the file", withEntry(64, 16, {279, 4, 1, {1u << 30}})},
      {"absurd strip count", withEntry(64, 16, {273, 4, 0xFFFFFFFF, {}})},
      {"zero resolution denominator", withEntry(64, 16, {282, 5, 1, {300, 0}})},
      {"zero resolution", withEntry(64, 16, {283, 5, 1, {0, 1}})},
      {"width 7297", withEntry(7297, 16, {256, 4, 1, {7297}})},
      {"absurd height", withEntry(64, 0xFFFFFFFF, {257, 4, 1, {0xFFFFFFFF}})},
      {"no strips", withEntry(64, 16, {273, 4, 0, {}})},
      {"truncated directory", withEntry(64, 16, {256, 4, 1, {64}}).substr(0, 8 + mmr.size() + 30)},
      {"not a TIFF", "GIF89a"},
  };
  DWORD fileId = 0x400;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTiffInput input(c.file);
    // Opening and decoding share one expression because a fault may show in the directory or only
    // in the strip's data; a throw from either counts.
    EXPECT_THROW(DecodeTiffPage(OpenTiffPage(input, 0), input, [](const std::uint8_t*, std::size_t) {}),
                 std::runtime_error);
    const std::filesystem::path pageFile = BoxPageImageFile(++fileId, 1);
    WriteFile(pageFile, c.file);
    boxes_.clear();
    PageImageInfo info;
    // What the decoder throws must come out of the conversion as false and one message, not as an
    // exception.
    EXPECT_FALSE(ConvertTiffPageToBitmap(pageFile, 1, nullptr, info));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to download the file."});
    EXPECT_FALSE(std::filesystem::exists(pageFile));
  }
  // The same page, well formed, decodes: the cases fail for what they change.
  MemoryTiffInput good(withEntry(64, 16, {256, 4, 1, {64}}));
  EXPECT_NO_THROW(OpenTiffPage(good, 0));
}

TEST_F(PageDecode, JpegPagesWithoutAResolutionOrMalformedAreRefused) {
  const devicesim::Picture picture = page_testing::ColourPicture(40, 30);
  const std::string good = devicesim::MakeJpegPage(picture, 300);
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"zero density", devicesim::MakeJpegPage(picture, 0)},
      {"truncated header", good.substr(0, 100)},
      {"a TIFF", devicesim::MakeTiffPage(devicesim::BlackAndWhite(picture), {})},
  };
  DWORD fileId = 0x500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path pageFile = BoxPageImageFile(++fileId, 1);
    WriteFile(pageFile, c.file);
    boxes_.clear();
    PageImageInfo info;
    EXPECT_FALSE(ConvertJpegPageToBitmap(pageFile, 1, nullptr, info));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Unable to download the file."});
    EXPECT_FALSE(std::filesystem::exists(pageFile));
  }
  // The truncated case is the first 100 bytes of this page, so decoding it whole shows that the
  // cut is what fails.
  EXPECT_NO_THROW(DecodeJpegPage(good, JpegScale::Full, false));
}

}  // namespace
}  // namespace tavds
