// The PCL XL reader against streams written by hand from the class 2.0 language reference: data
// type tags 0xC0-0xE5, attribute ids after 0xF8/0xF9, operator tags, embedded data after 0xFA/0xFB,
// little-endian payloads unless the header's binding is '('.
#include "pclread/xl_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Error tests add this header's size to an offset in the body, so its text can change without
// touching their numbers. The listing test does compare the comment text.
const std::string kHeader = ") HP-PCL XL;2;0;Comment hand made\n";

Bytes Stream(const Bytes& body, const std::string& header = kHeader) {
  Bytes bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

struct ListingCase {
  const char* name;
  Bytes body;
  std::string line;
};

TEST(XlReader, ListsOneOperatorALineWithItsAttributes) {
  // A body is a run of values, each a type tag and payload followed by 0xF8 or 0xF9 and the
  // attribute id, and then the operator that takes them. Payloads are low byte first: 58 02 is
  // 0x0258 = 600, 0E 01 is 270, FD FF as a signed value is -3, and 00 00 40 41 is the float
  // 0x41400000 = 12. In the whitespace case 0x20, 0x0A, 0x00 and 0x0D are skipped between tokens,
  // while the same bytes inside a payload still count as data.
  const ListingCase cases[] = {
      {"uint16_xy, ubytes",
       {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x00, 0xF8, 0x8F, 0x41},
       "BeginSession UnitsPerMeasure=(600,600) Measure=0 ErrorReport=0"},
      {"ubytes",
       {0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0xC0, 0x00, 0xF8, 0x26, 0x43},
       "BeginPage Orientation=1 MediaSize=2 MediaSource=0"},
      {"attr_uint16 id", {0xC0, 0x00, 0xF9, 0x28, 0x00, 0x43}, "BeginPage Orientation=0"},
      {"ubyte_array text, real32, uint16",
       {0xC8, 0xC0, 0x07, 'C',  'o',  'u',  'r',  'i',  'e',  'r',  0xF8, 0xA8, 0xC5,
        0x00, 0x00, 0x40, 0x41, 0xF8, 0xA6, 0xC1, 0x0E, 0x01, 0xF8, 0xAA, 0x6F},
       "SetFont FontName=\"Courier\" CharSize=12 SymbolSet=270"},
      {"sint16_box between whitespace",
       {0x20, 0xE3, 0xFF, 0xFF, 0x02, 0x00, 0x2C, 0x01, 0x90, 0x01,
        0x0A, 0xF8, 0x42, 0x00, 0xC0, 0x00, 0xF8, 0x53, 0x0D, 0x68},
       "SetClipRectangle BoundingBox=(-1,2,300,400) ClipRegion=0"},
      {"uint16_array with a uint16 length, sint16_array",
       {0xC9, 0xC1, 0x02, 0x00, 0x41, 0x00, 0x42, 0x01, 0xF8, 0xAB,
        0xCB, 0xC0, 0x02, 0x0A, 0x00, 0xFD, 0xFF, 0xF8, 0xAF, 0xA8},
       "Text TextData=[65 322] XSpacingData=[10 -3]"},
      {"empty array", {0xC9, 0xC1, 0x00, 0x00, 0xF8, 0xAB, 0xA8}, "Text TextData=[]"},
      {"real32_xy",
       {0xD5, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0xF8, 0xA5, 0x66},
       "SetCharShear CharShear=(1,2)"},
      {"uint32 length, embedded data",
       {0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x01, 0x00, 0xF8, 0x63, 0xC0, 0x00, 0xF8, 0x65, 0xC2, 0x04,
        0x00, 0x00, 0x00, 0xF8, 0x6F, 0xB1, 0xFA, 0x04, 0x00, 0x00, 0x00, 0xAA, 0xBB, 0xCC, 0xDD},
       "ReadImage StartLine=0 BlockHeight=1 CompressMode=0 BlockByteLength=4 data=4"},
      {"embedded data with a byte length",
       {0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xB4, 0xFB, 0x02, 0x01, 0x02},
       "ReadRastPattern StartLine=0 data=2"},
      {"no attributes", {0x85}, "NewPath"},
      {"path points as data",
       {0xC0, 0x01, 0xF8, 0x4D, 0xC0, 0x00, 0xF8, 0x50, 0x9B, 0xFB, 0x02, 0x05, 0x06},
       "LinePath NumberOfPoints=1 PointType=0 data=2"},
      {"box painted at once",
       {0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0xF8, 0x42, 0xA0},
       "Rectangle BoundingBox=(1,2,3,4)"},
      {"path point as an attribute", {0xD3, 0x0A, 0x00, 0x14, 0x00, 0xF8, 0x45, 0x9B}, "LinePath EndPoint=(10,20)"},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pclread::XlListing listing = pclread::ReadXlStream(Stream(c.body));
    // One line for the header and one for the operator, so a body that was split into more
    // operators would fail here.
    ASSERT_EQ(listing.lines.size(), 2u);
    EXPECT_EQ(listing.lines[0], "HP-PCL XL 2.0 little-endian Comment hand made");
    EXPECT_EQ(listing.lines[1], c.line);
  }
}

TEST(XlReader, BigEndianBindingReadsValuesHighByteFirst) {
  // 00 02 is 2 when read high byte first; the other order would list 512 copies. The attribute id
  // after 0xF8 is a single byte and does not depend on the binding.
  const Bytes bytes = Stream({0xC1, 0x00, 0x02, 0xF8, 0x31, 0x44, 0x42}, "( HP-PCL XL;1;1\n");
  const pclread::XlListing listing = pclread::ReadXlStream(bytes);
  EXPECT_EQ(listing.lines,
            (std::vector<std::string>{"HP-PCL XL 1.1 big-endian", "EndPage PageCopies=2", "EndSession"}));
}

// A one-bit image 10 pixels wide, 2 rows, sent as one run-length block of rows padded to 4 bytes.
Bytes OneBitImage(const Bytes& block) {
  // The 0xB1 operator is at offset 40 of this body and the 0xFB that opens its data block at
  // offset 41, the number the error check below relies on. Changing an attribute here moves it.
  Bytes body = {0xC0, 0x00, 0xF8, 0x62, 0xC0, 0x01, 0xF8, 0x64, 0xC1, 0x0A, 0x00, 0xF8, 0x6C, 0xC1,
                0x02, 0x00, 0xF8, 0x6B, 0xD1, 0x0A, 0x00, 0x02, 0x00, 0xF8, 0x67, 0xB0, 0xC1, 0x00,
                0x00, 0xF8, 0x6D, 0xC1, 0x02, 0x00, 0xF8, 0x63, 0xC0, 0x01, 0xF8, 0x65, 0xB1, 0xFB};
  // 0xFB is followed by a one-byte length, so a block may have at most 255 bytes.
  body.push_back(static_cast<std::uint8_t>(block.size()));
  body.insert(body.end(), block.begin(), block.end());
  body.push_back(0xB2);
  return Stream(body);
}

TEST(XlReader, DecodesOneBitImagesWithoutTheirPadding) {
  const pclread::XlListing listing =
      pclread::ReadXlStream(OneBitImage({0x01, 0xFF, 0xC0, 0xFF, 0x00, 0x01, 0x80, 0x40, 0xFF, 0x00}));
  ASSERT_EQ(listing.images.size(), 1u);
  EXPECT_EQ(listing.images[0].widthBytes, 2u);
  EXPECT_EQ(listing.images[0].rows, (std::vector<Bytes>{{0xFF, 0xC0}, {0x80, 0x40}}));
  // A run crossing the end of the block is cut there.
  EXPECT_EQ(pclread::ReadXlStream(OneBitImage({0x08, 1, 2, 3, 4, 5, 6, 7, 8, 9})).images.at(0).rows,
            (std::vector<Bytes>{{1, 2}, {5, 6}}));
  // A block falling short of its rows or going on past them.
  for (const Bytes& block : {Bytes{0x06, 1, 2, 3, 4, 5, 6, 7}, Bytes{0x07, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 9}}) {
    // The rows need 8 bytes. The first block's 06 copies only 7. The second block's 07 copies all
    // 8, and then another run starts with nothing left to fill. That differs from the accepted
    // case above, where a single run of 9 starts inside the rows and is merely cut.
    try {
      pclread::ReadXlStream(OneBitImage(block));
      ADD_FAILURE() << "read without error";
    } catch (const pclread::ReadError& error) {
      // Both faults are reported at the data block's own tag, not at the run where decoding
      // stopped.
      EXPECT_EQ(error.offset(), kHeader.size() + 41) << error.what();
    }
  }
}

struct ErrorCase {
  const char* name;
  Bytes body;
  std::size_t offset;  // in the body
};

TEST(XlReader, RejectsMalformedStreamsAtTheOffendingByte) {
  // The offset names the token to blame. A value that is cut short, of the wrong type or left
  // without an attribute is reported at its type tag, so a uint16 given to a ubyte attribute is
  // blamed at the value and not at the id. An undefined id is reported at its 0xF8 or 0xF9.
  // Attributes that no operator takes are reported at the end of the stream, offset 4 in that
  // case. A data block longer than BlockByteLength is reported at its 0xFB, and a missing one at
  // the token found in its place, after any whitespace.
  const ErrorCase cases[] = {
      {"reserved operator tag", {0x85, 0x45}, 1},
      {"reserved path operator tag", {0x85, 0x9C}, 1},
      {"undefined attribute id", {0xC0, 0x00, 0xF8, 0xAE, 0x43}, 2},
      {"attribute id beyond 255", {0xC0, 0x00, 0xF9, 0x28, 0x01, 0x43}, 2},
      {"uint16 for a ubyte attribute", {0x85, 0xC1, 0x01, 0x00, 0xF8, 0x28, 0x43}, 1},
      {"pair for a scalar attribute", {0xD1, 0x01, 0x00, 0x01, 0x00, 0xF8, 0x31, 0x44}, 0},
      {"value cut short", {0xC1, 0x01}, 0},
      {"array cut short", {0xC8, 0xC0, 0x05, 'a', 'b'}, 0},
      {"array length of a signed type", {0xC8, 0xC3, 0x01, 0x00, 'a', 0xF8, 0xA8}, 0},
      {"value tag that does not exist", {0xC6, 0x00}, 0},
      {"value without an attribute", {0xC0, 0x01, 0x43}, 0},
      {"two values", {0xC0, 0x01, 0xC0, 0x02, 0xF8, 0x28}, 0},
      {"attribute without a value", {0xF8, 0x28, 0x43}, 0},
      {"attributes left at the end", {0xC0, 0x01, 0xF8, 0x28}, 4},
      {"data block cut short", {0xB4, 0xFA, 0x10, 0x00, 0x00, 0x00, 0xAA}, 1},
      {"data length cut short", {0xB4, 0xFA, 0x10, 0x00}, 1},
      {"data block longer than declared", {0xC2, 0x01, 0x00, 0x00, 0x00, 0xF8, 0x6F, 0xB1, 0xFB, 0x02, 0xAA, 0xBB}, 8},
      {"operator in place of the data block", {0xB1, 0x20, 0xB2}, 2},
      {"stream ends before the data block", {0xB1}, 1},
      {"data block after an operator that reads none", {0x85, 0xFB, 0x01, 0x00}, 1},
      {"universal exit inside a bare stream", {0x1B, '%', '-', '1', '2', '3', '4', '5', 'X'}, 0},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      pclread::ReadXlStream(Stream(c.body));
      ADD_FAILURE() << "read without error";
    } catch (const pclread::ReadError& error) {
      EXPECT_EQ(error.offset(), kHeader.size() + c.offset) << error.what();
    }
  }
}

TEST(XlReader, RejectsHeadersItDoesNotRead) {
  // A header with no line feed or with a binding byte other than the two accepted ones fails at
  // offset 0, a wrong language name at offset 1 after the binding byte, and a version fault at
  // offset 12, where the class number starts. Class 3 is refused, while the tests above read 2.0
  // and 1.1. In the last case the class is valid but the second number is missing, and the offset
  // is still that of the class.
  const struct {
    std::string bytes;
    std::size_t offset;
  } cases[] = {
      {"", 0},
      {"` HP-PCL XL;2;0\n", 0},
      {"@PJL\n", 0},
      {") HP-PCL XL;2;0", 0},
      {") HP-PCL XM;2;0\n", 1},
      {") HP-PCL XL;3;0;\n", 12},
      {") HP-PCL XL;2\n", 12},
  };
  for (const auto& c : cases) {
    // The header text itself labels the case, so a failure shows which input was read.
    SCOPED_TRACE(c.bytes);
    try {
      pclread::ReadXlStream(Bytes(c.bytes.begin(), c.bytes.end()));
      ADD_FAILURE() << "read without error";
    } catch (const pclread::ReadError& error) {
      EXPECT_EQ(error.offset(), c.offset) << error.what();
    }
  }
}

}  // namespace
