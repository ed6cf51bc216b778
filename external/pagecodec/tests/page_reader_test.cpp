// The page reader's check of a T.6 page kept as it is, beside libtiff decoding the same page: the
// reader refuses the strips the decode refuses, damaged ones written here bit by bit from the T.6
// code tables, and every cut and many bit flips of a strip from libtiff's coder; a strip the
// check refuses but libtiff reads is decoded in place of being kept.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "ccittstrip_testing/code_bits.h"
#include "page_reader.h"
#include "pagecodec_testing/page_fixtures.h"
#include "platform/error.h"
#include "platform_testing/fresh_root.h"

namespace {

using namespace pagecodec_testing;
using ccittstrip_testing::Pack;

// A one-page TIFF file holding `strip` as its T.6 data, unchanged.
std::string T6Tiff(const std::string& strip, std::uint32_t width, std::uint32_t height) {
  const std::filesystem::path path = platform_testing::CurrentRoot() / "page.tif";
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 200.0f);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 200.0f);
  TIFFWriteRawStrip(tiff, 0, const_cast<char*>(strip.data()), static_cast<tmsize_t>(strip.size()));
  TIFFClose(tiff);
  return ReadFile(path);
}

enum class Read { Refused, Kept, Decoded };

// How the reader takes the file: refused, its strip kept (checked, rows left out), or decoded
// into rows. Without `keepT6`, libtiff decodes every page.
Read ReadAs(const std::string& file, bool keepT6) {
  try {
    const pagecodec::MonoPage page = pagecodec::ReadMonoPage(file, keepT6);
    EXPECT_NE(page.t6.empty(), page.rows.empty());
    if (!page.rows.empty()) EXPECT_EQ(page.rows.size(), page.RowBytes() * page.height);
    return page.t6.empty() ? Read::Decoded : Read::Kept;
  } catch (const pagecodec::PageError& error) {
    EXPECT_EQ(error.lastError, static_cast<DWORD>(ERROR_INVALID_DATA));
    return Read::Refused;
  }
}

// Whether the reader refuses the file: checking the kept strip, or decoding it with libtiff. A
// page taken is kept when checked.
bool Refused(const std::string& file, bool check) {
  const Read read = ReadAs(file, check);
  if (read != Read::Refused) EXPECT_EQ(read, check ? Read::Kept : Read::Decoded);
  return read == Read::Refused;
}

TEST(T6Check, RefusesWhatDecodingRefuses) {
  const std::string eofb = "000000000001000000000001";
  const std::string white = "1";  // V0 under a white reference: a white row
  std::string whiteRows;
  for (int row = 0; row < 4; ++row) whiteRows += white;
  struct Case {
    const char* name;
    std::string bits;
    bool refused;
  };
  const std::string markedRow = "001" + std::string("1000") + "11" + "1";
  // Four rows of 16 pixels under a white reference row.
  const Case cases[] = {
      {"white rows and EOFB", whiteRows + eofb, false},
      {"white rows without EOFB", whiteRows, false},
      {"bits after the last row", whiteRows + "0101" + eofb, false},
      // Row 1 horizontal white 3, black 2, then V0 to the width; the rows after it the same by V0.
      {"horizontal then vertical", markedRow + "111" + "111" + "111" + eofb, false},
      {"EOFB before the last row", white + white + white + eofb, true},
      {"data ending before the last row", white + white + white, true},
      {"no data", "", true},
      {"an extension code", white + "0000001111" + whiteRows + eofb, true},
      {"a horizontal pair past the width", "001" + std::string("110101") + "11" + whiteRows + eofb, true},
      {"a vertical change past the width", "011" + whiteRows + eofb, true},
      // Row 2: V0 to black at 3, then VL3 from b1 (5) to 2, left of a0.
      {"a vertical change left of a0", markedRow + "1" + "0000010" + "111" + "111" + eofb, true},
      {"a run code that is none", "001" + std::string("00000000") + whiteRows + eofb, true},
      {"an EOL inside a row", "001" + std::string("1000") + "11" + eofb + whiteRows, true},
  };
  for (const Case& c : cases) {
    const std::string file = T6Tiff(Pack(c.bits), 16, 4);
    EXPECT_EQ(Refused(file, false), c.refused) << c.name << " (libtiff)";
    EXPECT_EQ(Refused(file, true), c.refused) << c.name;
  }

  // Thirteen white rows, then horizontal white 15, black 1 ("010") whose last 0 falls beyond the
  // data's last byte: the data reads as if zeros followed it.
  const std::string cutShort = T6Tiff(Pack(std::string(13, '1') + "001" + "110101" + "01"), 16, 14);
  EXPECT_FALSE(Refused(cutShort, false)) << "libtiff";
  EXPECT_FALSE(Refused(cutShort, true));

  // What no coder writes, on which readers differ, the check refuses, and the page is decoded
  // as libtiff reads it: an empty run (horizontal white 3, black 0), and a pass with b1 past the
  // reference's changes (horizontal white 13, black 1, VL1 from the width to black at 15, then a
  // pass).
  for (const std::string& file : {T6Tiff(Pack("001" + std::string("1000") + "0000110111" + "1" + "111" + eofb), 16, 2),
                                  T6Tiff(Pack("001" + std::string("000011") + "010" + "010" + "0001" + eofb), 16, 1)}) {
    EXPECT_EQ(ReadAs(file, false), Read::Decoded) << "libtiff";
    EXPECT_EQ(ReadAs(file, true), Read::Decoded);
  }
}

// The device's own pages: a white row under a black one, and a row that ends black, which a coder
// ends with an empty run in horizontal mode.
TEST(T6Check, TakesTheDevicesPagesWhoseRowsEndBlack) {
  Bitmap bitmap{.width = 40, .height = 6};
  bitmap.rows.assign(5 * 6, 0);
  for (int x = 0; x < 5; ++x) bitmap.rows[1 * 5 + x] = 0xFF;  // row 1 black
  for (int x = 3; x < 5; ++x) bitmap.rows[3 * 5 + x] = 0xFF;  // row 3 black from pixel 24 on
  const std::filesystem::path path = platform_testing::CurrentRoot() / "device.tif";
  WriteDevicePage(path, bitmap, devicesim::PageCoding::Mmr);
  EXPECT_FALSE(Refused(ReadFile(path), false)) << "libtiff";
  EXPECT_FALSE(Refused(ReadFile(path), true));
}

TEST(T6Check, AgreesWithDecodingOnEveryCutAndBitFlip) {
  const Bitmap bitmap = TextLikeBitmap(203, 40, 3);
  const std::filesystem::path path = platform_testing::CurrentRoot() / "coded.tif";
  WriteTiff(path, bitmap, COMPRESSION_CCITTFAX4);
  std::string strip;
  {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    strip.resize(static_cast<std::size_t>(TIFFGetStrileByteCount(tiff, 0)));
    TIFFReadRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tiff);
  }
  ASSERT_GT(strip.size(), 100u);
  // A cut strip that is taken is kept; a flipped bit may also code what only the check refuses,
  // and that page is decoded.
  int refused = 0, variants = 0;
  const auto agree = [&](const std::string& variant, const std::string& what, bool cut) {
    const std::string file = T6Tiff(variant, bitmap.width, bitmap.height);
    const bool decodeRefused = Refused(file, false);
    EXPECT_EQ(cut ? Refused(file, true) : ReadAs(file, true) == Read::Refused, decodeRefused) << what;
    refused += decodeRefused ? 1 : 0;
    ++variants;
  };
  for (std::size_t size = 0; size <= strip.size(); ++size)
    agree(strip.substr(0, size), "cut to " + std::to_string(size), true);
  for (std::size_t bit = 0; bit < strip.size() * 8; bit += 3) {
    std::string flipped = strip;
    flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (0x80 >> (bit % 8)));
    agree(flipped, "bit " + std::to_string(bit) + " flipped", false);
  }
  EXPECT_GT(refused, variants / 2);  // most damage is refused, and not all
  EXPECT_LT(refused, variants);
}

}  // namespace
