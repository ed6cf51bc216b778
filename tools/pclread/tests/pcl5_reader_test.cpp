// The PCL 5e and HP-GL/2 reader against streams written by hand from the PCL 5 and HP-GL/2
// references: escape syntax, data blocks, raster compression modes 0-3, soft font header
// checksums, labels and polyline-encoded numbers.
#include "pclread/pcl5_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Lines = std::vector<std::string>;
using Row = std::vector<std::uint8_t>;

pclread::Pcl5Listing Read(const std::string& stream) {
  return pclread::ReadPcl5(std::vector<std::uint8_t>(stream.begin(), stream.end()));
}

// A format 15 font header of 72 bytes whose bytes 64-71 sum to `sum` modulo 256.
std::string FontHeader(int sum) {
  // The string is made with an explicit size because the header is mostly zero bytes, which a
  // plain literal would end at.
  std::string header(72, '\0');
  header[1] = 72;
  header[2] = 15;
  // Bytes 64-70 are seven ones, so the last byte only has to add sum - 7. For sum 0 that is -7,
  // masked to 0xF9, and 7 + 249 = 256, which is 0 modulo 256. For sum 1 it is 0xFA, and the
  // checksum is off by one.
  for (int i = 64; i < 71; ++i) header[i] = 1;
  header[71] = static_cast<char>((sum - 7) & 0xFF);
  return "\x1B)s72W" + header;
}

struct ListingCase {
  const char* name;
  std::string stream;
  Lines lines;
};

TEST(Pcl5Reader, ListsOneCommandALine) {
  // Literals are split after \x1B or \x03 where the next character is a hex digit, such as E or b,
  // which the escape would otherwise swallow. The polyline cases can be checked by hand: in 8-bit
  // form a number's last byte is offset by 191 and earlier ones by 63, six bits each, low bits
  // first, with the sign in bit 0. So 0xD3 gives 20, which is 10; 0xCA gives 11, which is -5; and
  // 0x47 0xC2 gives 8 + 3 * 64 = 200, which is 100.
  const ListingCase cases[] = {
      {"combined escape",
       "\x1B"
       "E\x1B&l1h0o26A",
       {"ESC E", "ESC &l1H", "ESC &l0O", "ESC &l26A"}},
      {"symbol set without a group character, font selection",
       "\x1B(8U\x1B(s1p10.5v0s3b4148T",
       {"ESC (8U", "ESC (s1P", "ESC (s10.5V", "ESC (s0S", "ESC (s3B", "ESC (s4148T"}},
      {"text between escapes",
       "\x1B&a-2R"
       "Hi\r\n\f",
       {"ESC &a-2R", "text \"Hi\\x0D\\x0A\\x0C\""}},
      {"data block", "\x1B*c2W\x1B\x1B", {"ESC *c2W data=2"}},
      {"good font header checksum", FontHeader(0), {"ESC )s72W data=72"}},
      {"HP-GL/2 instructions",
       "\x1B%0BIN;SP1;PA10,-20.5 PD30 40;LBHi\x03PU;\x1B%0A",
       {"ESC %0B", "IN", "SP 1", "PA 10,-20.5", "PD 30,40", "LB \"Hi\"", "PU", "ESC %0A"}},
      {"label terminator",
       "\x1B%1BDT#,1;LBa\x03"
       "b#SM*CO\"x\";",
       {"ESC %1B", "DT \"#\",1", "LB \"a\\x03b\"", "SM \"*\"", "CO \"x\""}},
      {"monochrome print mode, pen width unit",
       "\x1B&b1M\x1B%0BWU0PW0,1\x1B%0A",
       {"ESC &b1M", "ESC %0B", "WU 0", "PW 0,1", "ESC %0A"}},
      {"polyline encoded, 8-bit", "\x1B%0BPE<=\xD3\xCA\x47\xC2\xD3;", {"ESC %0B", "PE up abs (10,-5) (100,10)"}},
      {"polyline encoded, pen, fractional bits, 7-bit",
       "\x1B%0BPE:\xC1>\xC1\xC5\xBF;PE7sj;",
       {"ESC %0B", "PE pen=1 frac=1 (1.5,0)", "PE (10,-5)"}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.stream).lines, c.lines);
  }
}

TEST(Pcl5Reader, DecodesRasterRowsInEveryMode) {
  // The s suffix applies to the whole joined literal and keeps the bytes after the \x00 in the
  // packbits row. The first raster declares 16 pixels, so its rows are two bytes wide.
  const std::string stream =
      "\x1B*r16S\x1B*r1A"
      "\x1B*b0M\x1B*b2W\xF0\x0F"                                           // unencoded
      "\x1B*b2M\x1B*b2W\xFF\xAA"                                           // packbits: a run of two
      "\x1B*b3M\x1B*b2W\x01\x55"                                           // delta row: one byte at offset 1
      "\x1B*b0W"                                                           // delta row: the seed again
      "\x1B*b1M\x1B*b2W\x01\x0F"                                           // run-length: two copies
      "\x1B*b1Y"                                                           // a blank row
      "\x1B*b2M\x1B*b3W\x00\x80\x80\x1B*rB"                                // packbits literal, short row padded
      "\x1B*r0S\x1B*r1A\x1B*b0M\x1B*b3W\x01\x02\x03\x1B*b1W\x04\x1B*rC"s;  // undeclared width: the widest row
  const pclread::Pcl5Listing listing = Read(stream);
  ASSERT_EQ(listing.rasters.size(), 2u);
  EXPECT_EQ(listing.rasters[0].widthBytes, 2u);
  // The third row starts from the seed AA AA; its command byte 0x01 replaces one byte at offset 1,
  // giving AA 55. The empty transfer after it repeats that row. In the last row 00 80 is a literal
  // of one byte, the second 80 does nothing, and the missing byte is filled with zero.
  EXPECT_EQ(listing.rasters[0].rows,
            (std::vector<Row>{
                {0xF0, 0x0F}, {0xAA, 0xAA}, {0xAA, 0x55}, {0xAA, 0x55}, {0x0F, 0x0F}, {0x00, 0x00}, {0x80, 0x00}}));
  EXPECT_EQ(listing.rasters[1].rows, (std::vector<Row>{{0x01, 0x02, 0x03}, {0x04, 0x00, 0x00}}));
}

struct ErrorCase {
  const char* name;
  std::string stream;
  std::string at;  // the stream from the offending byte on
};

// A fault in an escape command or its data is reported at the command's escape byte, not at the
// bad data byte. Within HP-GL/2 the offset is finer: an unterminated label or polyline is reported
// at its mnemonic, but an unpaired or cut number at its own first byte.
TEST(Pcl5Reader, RejectsMalformedStreamsAtTheOffendingByte) {
  const ErrorCase cases[] = {
      {"unknown escape",
       "\x1B"
       "E\x1B&z5Q",
       "\x1B&z5Q"},
      {"unknown two-character escape",
       "\x1B"
       "E\x1Bq",
       "\x1Bq"},
      {"escape cut short",
       "\x1B"
       "E\x1B&l1",
       "\x1B&l1"},
      {"data block cut short",
       "\x1B"
       "E\x1B*b5W\x01",
       "\x1B*b5W\x01"},
      {"unencoded row longer than declared", "\x1B*r8S\x1B*r1A\x1B*b2W\x01\x02", "\x1B*b2W\x01\x02"},
      {"run-length row longer than declared", "\x1B*r8S\x1B*b1M\x1B*b2W\x05\x00", "\x1B*b2W\x05\x00"},
      {"delta row past the declared width", "\x1B*r8S\x1B*b3M\x1B*b2W\x02\x01", "\x1B*b2W\x02\x01"},
      {"packbits run cut short", "\x1B*b2M\x1B*b1W\xFF", "\x1B*b1W\xFF"},
      {"compression mode not read", "\x1B*b5M\x1B*b1W\x00"s, "\x1B*b1W\x00"s},
      {"bad font header checksum",
       "\x1B"
       "E" +
           FontHeader(1),
       "\x1B)s72W"},
      {"unterminated label", "\x1B%0BIN;LBabc;", "LBabc;"},
      {"unterminated label at an escape's byte", "\x1B%0BDT;;LBab\x1B%0A", "LBab\x1B%0A"},
      {"unterminated polyline", "\x1B%0BPE\xD3\xCA\x1B%0A", "PE\xD3\xCA\x1B%0A"},
      {"polyline coordinate without its pair", "\x1B%0BPE\xD3\xCA\xD3;", "\xD3;"},
      {"polyline number cut short", "\x1B%0BPE\xD3\x47;", "\x47;"},
      {"unknown instruction", "\x1B%0BIN;ZZ1;", "ZZ1;"},
      {"unterminated string", "\x1B%0BCO\"abc", "\"abc"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Read(c.stream);
      ADD_FAILURE() << "read without error";
    } catch (const pclread::ReadError& error) {
      // The last occurrence is wanted because a byte of `at` may also occur earlier. In the case
      // without a pair, 0xD3 stands at offsets 6 and 8, and "\xD3;" finds the one at 8.
      EXPECT_EQ(error.offset(), c.stream.rfind(c.at)) << error.what();
    }
  }
}

}  // namespace
