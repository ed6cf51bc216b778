// The PCL XL encoder against element bytes written by hand from the class 2.0 language reference:
// data type tags, attribute ids and operator codes, little-endian payloads.
#include "kodoxl/xl_stream.h"
#include "pclcommon/layout_spool.h"
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kodoxl;

namespace {

using Bytes = std::vector<BYTE>;

// Lets unique_ptr end a stream through DestroyXlStream, the counterpart of CreateXlStream, instead
// of plain delete.
struct StreamDeleter {
  void operator()(XlStream* stream) const { DestroyXlStream(stream); }
};
using StreamPtr = std::unique_ptr<XlStream, StreamDeleter>;

// A failed creation is recorded as a test failure but the null pointer is still returned, so a
// caller that dereferences it would crash after the report.
StreamPtr MakeStream(int32_t size = kXlStreamBufferSize) {
  StreamPtr stream(CreateXlStream(size));
  EXPECT_NE(stream, nullptr);
  return stream;
}

// What the stream produced so far: the channel's buffer, then the bytes still waiting.
Bytes Produced(const XlStream& stream) {
  // Bytes in the channel were flushed earlier than those in the stream's buffer, so joining them
  // in this order gives the written sequence wherever the flushes fell.
  Bytes bytes(stream.channel.output.bytes, stream.channel.output.bytes + stream.channel.output.count);
  bytes.insert(bytes.end(), stream.buffer, stream.buffer + stream.length);
  return bytes;
}

// Comparing text instead of vectors makes a failed check print both byte sequences in readable
// form, for example "C0 07".
std::string Hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (BYTE b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

// One writer call and the bytes it must produce. std::function is needed because some of the
// lambdas capture the local arrays.
struct WriterCase {
  const char* name;
  std::function<void(XlStream*)> write;
  Bytes expected;
};

TEST(XlOperatorWriters, WriteTheirAttributesInOrderThenTheOperator) {
  const BYTE courier[] = {'C', 'o', 'u', 'r', 'i', 'e', 'r'};
  const BYTE ab[] = {'A', 'B'};
  const BYTE palette[] = {0x00, 0xFF};
  // The second value is above 0xFF to show that characters go out as 16-bit units, low byte first:
  // 0x142 becomes 42 01.
  const uint16_t characters[] = {0x41, 0x142};
  // The negative advance checks two's complement output: -3 becomes FD FF.
  const int16_t advances[] = {10, -3};
  // 0x141 does not fit a byte; the ubyte_array writer keeps its low byte, 41, and drops the rest.
  const WCHAR wide[] = {0x141, 0x42};
  // Each attribute is a type tag, its value, F8 and the attribute id, and the operator code ends
  // the sequence. In the first case C0 01 F8 28 is the ubyte 1 for attribute 28, and 43 closes the
  // page operator. An array has its own tag, then a length as C1 and two bytes: seven characters
  // of "Courier" follow C8 C1 07 00. Multi-byte numbers are little-endian, so 629, hex 275, is 75
  // 02 and 12.0f is 00 00 40 41.
  const WriterCase cases[] = {
      // ubyte Orientation, ubyte MediaSize, ubyte MediaSource, BeginPage.
      {"BeginPage",
       [](XlStream* s) { XlBeginPage(s, 1, 2, 0); },
       {0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0xC0, 0x00, 0xF8, 0x26, 0x43}},
      {"BeginPage custom",
       [](XlStream* s) { XlBeginPageCustom(s, 0, 210, 297, 1); },
       {0xC0, 0x00, 0xF8, 0x28, 0xD1, 0xD2, 0x00, 0x29, 0x01, 0xF8,
        0x2F, 0xC0, 0x01, 0xF8, 0x30, 0xC0, 0x01, 0xF8, 0x26, 0x43}},
      {"SetClipRectangle",
       [](XlStream* s) { XlSetClipRectangle(s, -1, 2, 300, 400); },
       {0xE3, 0xFF, 0xFF, 0x02, 0x00, 0x2C, 0x01, 0x90, 0x01, 0xF8, 0x42, 0xC0, 0x00, 0xF8, 0x53, 0x68}},
      {"Text without characters",
       [](XlStream* s) { XlText(s, nullptr, 0, nullptr, 0, nullptr, 0); },
       {0xC9, 0xC1, 0x00, 0x00, 0xF8, 0xAB, 0xCB, 0xC1, 0x00, 0x00, 0xF8, 0xAF, 0xCB, 0xC1, 0x00, 0x00, 0xF8, 0xB0,
        0xA8}},
      {"Text",
       [&](XlStream* s) { XlText(s, characters, 2, advances, 2, nullptr, 0); },
       {0xC9, 0xC1, 0x02, 0x00, 0x41, 0x00, 0x42, 0x01, 0xF8, 0xAB, 0xCB, 0xC1, 0x02, 0x00,
        0x0A, 0x00, 0xFD, 0xFF, 0xF8, 0xAF, 0xCB, 0xC1, 0x00, 0x00, 0xF8, 0xB0, 0xA8}},
      {"ReadImage",
       [](XlStream* s) { XlReadImage(s, 16, 2, 4, 0x12345); },
       {0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x10, 0x00, 0xF8, 0x63, 0xC0, 0x02, 0xF8,
        0x65, 0xC0, 0x04, 0xF8, 0x6E, 0xC2, 0x45, 0x23, 0x01, 0x00, 0xF8, 0x6F, 0xB1}},
      {"ReadRastPattern",
       [](XlStream* s) { XlReadRastPattern(s, 8, 64); },
       {0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x08, 0x00, 0xF8, 0x63, 0xC0, 0x00, 0xF8,
        0x65, 0xC0, 0x01, 0xF8, 0x6E, 0xC2, 0x40, 0x00, 0x00, 0x00, 0xF8, 0x6F, 0xB4}},
      {"SetFont",
       [&](XlStream* s) { XlSetFont(s, courier, 7, 12.0f, 629); },
       {0xC8, 0xC1, 0x07, 0x00, 'C',  'o',  'u',  'r',  'i',  'e',  'r',  0xF8, 0xA8,
        0xC5, 0x00, 0x00, 0x40, 0x41, 0xF8, 0xA6, 0xC1, 0x75, 0x02, 0xF8, 0xAA, 0x6F}},
      {"SetCharShear",
       [](XlStream* s) { XlSetCharShear(s, 0.5f, -0.25f); },
       {0xD5, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBE, 0xF8, 0xA5, 0x66}},
      {"BeginFontHeader",
       [&](XlStream* s) { XlBeginFontHeader(s, ab, 2); },
       {0xC8, 0xC1, 0x02, 0x00, 0x41, 0x42, 0xF8, 0xA8, 0xC0, 0x00, 0xF8, 0xA9, 0x4F}},
      {"SetColorSpace palette",
       [&](XlStream* s) { XlSetColorSpacePalette(s, palette, 2); },
       {0xC0, 0x01, 0xF8, 0x03, 0xC0, 0x02, 0xF8, 0x02, 0xC8, 0xC1, 0x02, 0x00, 0x00, 0xFF, 0xF8, 0x06, 0x6A}},
      {"SetColorSpace grey", [](XlStream* s) { XlSetColorSpaceGray(s); }, {0xC0, 0x01, 0xF8, 0x03, 0x6A}},
      {"ReadChar",
       [](XlStream* s) { XlReadChar(s, 0x41, 0x20); },
       {0xC1, 0x41, 0x00, 0xF8, 0xA2, 0xC2, 0x20, 0x00, 0x00, 0x00, 0xF8, 0xA3, 0x53}},
      {"ReadFontHeader", [](XlStream* s) { XlReadFontHeader(s, 80); }, {0xC1, 0x50, 0x00, 0xF8, 0xA7, 0x50}},
      {"SetBrushSource null", [](XlStream* s) { XlSetBrushNull(s); }, {0xC0, 0x00, 0xF8, 0x04, 0x63}},
      {"SetROP", [](XlStream* s) { XlSetROP(s, 0xCC); }, {0xC0, 0xCC, 0xF8, 0x2C, 0x7B}},
      {"LineRelPath",
       [](XlStream* s) { XlLineRelPath(s, 3, 0); },
       {0xC1, 0x03, 0x00, 0xF8, 0x4D, 0xC0, 0x00, 0xF8, 0x50, 0x9D}},
      {"BeginImage",
       [](XlStream* s) { XlBeginImage(s, 1, 0, 100, 50, 200, 100); },
       {0xC0, 0x01, 0xF8, 0x64, 0xC0, 0x00, 0xF8, 0x62, 0xC1, 0x64, 0x00, 0xF8, 0x6C,
        0xC1, 0x32, 0x00, 0xF8, 0x6B, 0xD1, 0xC8, 0x00, 0x64, 0x00, 0xF8, 0x67, 0xB0}},
      {"BeginRastPattern",
       [](XlStream* s) { XlBeginRastPattern(s, 1, 0, 8, 8, 16, 16, -5); },
       {0xC0, 0x01, 0xF8, 0x64, 0xC0, 0x00, 0xF8, 0x62, 0xC1, 0x08, 0x00, 0xF8, 0x6C, 0xC1, 0x08, 0x00, 0xF8, 0x6B,
        0xD1, 0x10, 0x00, 0x10, 0x00, 0xF8, 0x67, 0xC3, 0xFB, 0xFF, 0xF8, 0x69, 0xC0, 0x02, 0xF8, 0x68, 0xB3}},
      {"SetCharBoldValue",
       [](XlStream* s) { XlSetCharBoldValue(s, 0.25f); },
       {0xC5, 0x00, 0x00, 0x80, 0x3E, 0xF8, 0xB1, 0x7D}},
      {"embedded data",
       [](XlStream* s) { XlWriteEmbeddedData(s, "xyz", 3); },
       {0xFA, 0x03, 0x00, 0x00, 0x00, 'x', 'y', 'z'}},
      {"ubyte_array of low bytes",
       [&](XlStream* s) { XlWriteUByteArrayFromWide(s, wide, 2); },
       {0xC8, 0xC1, 0x02, 0x00, 0x41, 0x42}},
      {"sint16_xy and uint32",
       [](XlStream* s) { XlWriteSInt16XY(s, -1, 1), XlWriteUInt32(s, 0xA1B2C3D4); },
       {0xD3, 0xFF, 0xFF, 0x01, 0x00, 0xC2, 0xD4, 0xC3, 0xB2, 0xA1}},
  };
  // A fresh stream for each case keeps bytes, totals and a possible error from leaking into the
  // next one.
  for (const auto& c : cases) {
    StreamPtr stream = MakeStream();
    c.write(stream.get());
    EXPECT_EQ(Hex(Produced(*stream)), Hex(c.expected)) << c.name;
    // The total counts bytes as they are written, so it must match the expected size even though
    // these streams have already passed their bytes on to the channel.
    EXPECT_EQ(stream->totalBytes, static_cast<int64_t>(c.expected.size())) << c.name;
    EXPECT_EQ(stream->errorState, 0) << c.name;
  }
}

TEST(XlStream, DirectRouteHandsEachOperatorToTheChannelAtOnce) {
  StreamPtr stream = MakeStream();
  XlBeginPage(stream.get(), 1, 2, 0);
  EXPECT_EQ(stream->length, 0);
  // Three attributes of four bytes each and one operator byte make 13. Together with the empty
  // buffer this shows that the end of the operator itself triggers the hand-over.
  EXPECT_EQ(stream->channel.output.count, 13);
}

// Either flag alone must switch the stream to holding its output, so each one is set on a stream
// of its own.
TEST(XlStream, LayoutRouteKeepsOperatorsUntilAsked) {
  for (const bool booklet : {true, false}) {
    StreamPtr stream = MakeStream();
    (booklet ? stream->channel.bookletPrint : stream->channel.reverseOrder) = TRUE;
    XlBeginPage(stream.get(), 1, 2, 0);
    XlSetROP(stream.get(), 0xCC);
    // BeginPage takes 13 bytes and SetROP 5, and both still wait in the stream's buffer.
    EXPECT_EQ(stream->length, 18) << booklet;
    EXPECT_EQ(stream->channel.output.count, 0) << booklet;
  }
}

TEST(XlStream, CodesOutsideTheTablesStopTheStream) {
  StreamPtr stream = MakeStream();
  XlWriteUByte(stream.get(), 7);
  // The refused code is not written, but the value before it stays in the output, since it was
  // accepted earlier.
  XlWriteOperator(stream.get(), 0x45);
  EXPECT_EQ(stream->errorState, kXlBadOperator);
  // The count stays at one through the later calls too: once errorState is set, writers return
  // without output, so the first error is the one kept.
  EXPECT_EQ(stream->errorCount, 1);
  XlWriteUByte(stream.get(), 1);
  XlBeginPage(stream.get(), 1, 2, 0);
  // Only the ubyte 7 written before the error is there; neither the later ubyte nor the whole
  // BeginPage added anything.
  EXPECT_EQ(Hex(Produced(*stream)), "C0 07");
  EXPECT_FALSE(XlFlush(stream.get()));

  stream = MakeStream();
  XlWriteAttribute(stream.get(), 0xAE);
  EXPECT_EQ(stream->errorState, kXlBadAttribute);
  // The check comes before any output, so not even the F8 tag of the refused attribute is written.
  EXPECT_EQ(stream->totalBytes, 0);
  EXPECT_FALSE(XlFlush(stream.get()));
}

// The codes sit on both sides of range borders and in gaps inside the ranges: operator 0x44 is
// allowed and 0x45 is not, attribute 0x2E is not and 0x2F is. Widening a range by one code would
// show up here.
TEST(XlStream, CodeTablesAtTheirEdges) {
  const struct {
    BYTE code;
    bool allowed;
  } operators[] = {{0x40, false}, {0x41, true},  {0x44, true},  {0x45, false}, {0x4D, false},
                   {0x4F, true},  {0x83, false}, {0x92, false}, {0x9C, false}, {0xA4, false},
                   {0xB7, false}, {0xBF, true},  {0xC0, false}},
    attributes[] = {{0x00, false}, {0x01, true}, {0x1D, false}, {0x2E, false}, {0x2F, true},
                    {0x6A, false}, {0x86, true}, {0x87, false}, {0x8F, true},  {0x90, false},
                    {0xAE, false}, {0xB1, true}, {0xB2, false}};
  for (const auto& c : operators) EXPECT_EQ(XlOperatorAllowed(c.code), c.allowed) << int(c.code);
  for (const auto& c : attributes) EXPECT_EQ(XlAttributeAllowed(c.code), c.allowed) << int(c.code);
}

TEST(XlStream, ValueSplitAcrossAFlushStaysWhole) {
  // Eight bytes are chosen so that seven raw bytes plus the C1 tag of the next value fill the
  // buffer exactly, which puts the flush between a tag and its value.
  StreamPtr stream = MakeStream(8);
  const BYTE seven[] = {1, 2, 3, 4, 5, 6, 7};
  XlWriteRaw(stream.get(), seven, 7);
  XlWriteUInt16(stream.get(), 0x1234);
  // The tag fills the buffer, which is flushed; the two value bytes start the emptied buffer.
  EXPECT_EQ(Hex(Bytes(stream->channel.output.bytes, stream->channel.output.bytes + stream->channel.output.count)),
            "01 02 03 04 05 06 07 C1");
  EXPECT_EQ(Hex(Bytes(stream->buffer, stream->buffer + stream->length)), "34 12");
  // Seven raw bytes, one tag and two value bytes; the flush in between does not reset the total.
  EXPECT_EQ(stream->totalBytes, 10);
}

TEST(XlStream, ByteCountGoesPastTwoGigabytes) {
  StreamPtr stream = MakeStream();
  // The total is preset rather than reached by writing two gigabytes. Ten more bytes carry it to
  // INT32_MAX + 9, which a 32-bit counter could not hold.
  stream->totalBytes = INT32_MAX - 1;
  const BYTE ten[10] = {};
  XlWriteRaw(stream.get(), ten, 10);
  EXPECT_EQ(stream->totalBytes, int64_t{INT32_MAX} + 9);
}

TEST(XlStream, RefusedOutputKeepsTheBytesAndStopsTheStream) {
  StreamPtr stream = MakeStream();
  stream->channel.printer = nullptr;  // no printer: a send to it fails
  std::vector<BYTE> page(1200, 0x20);
  XlWriteRaw(stream.get(), page.data(), static_cast<uint32_t>(page.size()));
  XlSetROP(stream.get(), 0xCC);
  EXPECT_EQ(stream->errorState, kXlOutputRefused);
  EXPECT_EQ(stream->errorCount, 1);
  // The 1200 raw bytes and the 5 of SetROP are all still in the buffer. The second part shows that
  // the refusal came at the end of the operator: had the raw write already failed, SetROP would
  // have been dropped and the length would be 1200.
  EXPECT_EQ(stream->length, 1205);
  XlSetROP(stream.get(), 0xCC);
  // The stopped stream takes no more bytes, so a repeated operator leaves the length alone.
  EXPECT_EQ(stream->length, 1205);
  EXPECT_FALSE(XlFlush(stream.get()));
}

TEST(XlStream, LayoutRouteFlushesIntoThePageFileAndALostWriteStopsTheStream) {
  StreamPtr stream = MakeStream();
  // Set before anything is written, because this flag is what keeps the page bytes in the buffer
  // until the explicit flush.
  stream->channel.bookletPrint = TRUE;
  ASSERT_TRUE(pcl::StartLayoutSpool(stream->channel, pcl::LayoutDriver::PclXl));
  // The spool must be open and the operation set to page start before the flush, since these bytes
  // are expected in the first page's file, 1.txt.
  stream->channel.layoutOp = pcl::kLayoutPageStart;
  XlBeginPage(stream.get(), 1, 2, 0);
  ASSERT_TRUE(XlFlush(stream.get()));
  EXPECT_EQ(stream->length, 0);
  std::string page;
  // ReadWholeFile gives a value that tests false when the read worked, hence ASSERT_FALSE; the
  // content is compared right after.
  ASSERT_FALSE(platform::ReadWholeFile(stream->channel.layoutSpool->folder + "/1.txt", page));
  EXPECT_EQ(Hex(Bytes(page.begin(), page.end())), "C0 01 F8 28 C0 02 F8 25 C0 00 F8 26 43");

  // Without its spool the page bytes have nowhere to go: the stream stops.
  pcl::DiscardLayoutSpool(stream->channel);
  XlSetROP(stream.get(), 0xCC);
  EXPECT_FALSE(XlFlush(stream.get()));
  EXPECT_EQ(stream->errorState, kXlOutputRefused);
  // The 5 bytes of SetROP remain, because a failed flush does not empty the buffer.
  EXPECT_EQ(stream->length, 5);
}

TEST(XlStream, HeaderNamesTheLanguageAndClass) {
  StreamPtr stream = MakeStream();
  stream->channel.bookletPrint = TRUE;
  XlWriteStreamHeader(stream.get());
  const Bytes bytes = Produced(*stream);
  const std::string text(bytes.begin(), bytes.end());
  // rfind with position 0 can match only at the start, so this is a prefix test that allows any
  // comment text after it.
  EXPECT_EQ(text.rfind(") HP-PCL XL;2;0;Comment ", 0), 0u) << text;
  // Must stop the test here, because back() on an empty string is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // Leaves out the last character, the newline checked above; everything before it must be
  // printable ASCII, 0x20 to 0x7E.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) EXPECT_TRUE(text[i] >= 0x20 && text[i] < 0x7F) << i;
}

// Three bytes are refused and four accepted: four is the size of one uint32 or float payload,
// which has to fit the buffer in one piece.
TEST(XlStream, CreationRefusesBuffersTooSmallForAValue) {
  EXPECT_EQ(CreateXlStream(0), nullptr);
  EXPECT_EQ(CreateXlStream(3), nullptr);
  StreamPtr stream = MakeStream(4);
  EXPECT_EQ(stream->bufferSize, 4);
  // A new stream starts with XlFlushStream as its flush routine, without the caller setting one.
  EXPECT_EQ(stream->flushRoutine, &XlFlushStream);
}

}  // namespace
