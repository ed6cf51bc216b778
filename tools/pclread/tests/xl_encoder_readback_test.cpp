// The PCL XL encoder's output read back through the independent reader: every operator writer
// gives a stream the reader accepts, listed as the attributes the writer was asked for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kodoxl/xl_stream.h"
#include "pclread/xl_reader.h"

using namespace kodoxl;

namespace {

// Lets a unique_ptr release the stream through DestroyXlStream on every way out of ReadBack,
// including the early returns.
struct StreamDeleter {
  void operator()(XlStream* stream) const { DestroyXlStream(stream); }
};

// Writes a stream header, lets `write` add its operators, and reads the result with ReadXlStream.
// It returns the listing without the header line, so callers compare operators only. `write` is a
// plain function pointer, so the lambdas passed in cannot capture anything and keep their data in
// static arrays. If the reader rejects the bytes, a failure is recorded and the list is empty.
std::vector<std::string> ReadBack(void (*write)(XlStream*)) {
  std::unique_ptr<XlStream, StreamDeleter> stream(CreateXlStream(kXlStreamBufferSize));
  EXPECT_NE(stream, nullptr);
  stream->channel.bookletPrint = TRUE;  // keep the bytes in the stream's buffer
  XlWriteStreamHeader(stream.get());
  write(stream.get());
  EXPECT_EQ(stream->errorState, 0);
  // Only the first `length` bytes of the buffer are copied, so the reader meets the end of the
  // stream where the encoder stopped writing.
  const std::vector<std::uint8_t> bytes(stream->buffer, stream->buffer + stream->length);
  std::vector<std::string> lines;
  try {
    lines = pclread::ReadXlStream(bytes).lines;
  } catch (const pclread::ReadError& error) {
    std::string hex;
    // Shows at most 16 bytes from the offending one on, stopping at the end of the stream. The
    // values are printed in decimal, so 0xB1 appears as 177.
    for (std::size_t i = error.offset(); i < bytes.size() && i < error.offset() + 16; ++i)
      hex += " " + std::to_string(bytes[i]);
    ADD_FAILURE() << error.what() << ", bytes from there:" << hex;
    return {};
  }
  if (lines.empty()) return {};
  // Searching backwards from position 0 can match only there, so this tests the prefix. Text the
  // encoder puts after the version is left open.
  EXPECT_EQ(lines.at(0).rfind("HP-PCL XL 2.0 little-endian", 0), 0u) << lines.at(0);
  lines.erase(lines.begin());
  return lines;
}

TEST(XlEncoderReadBack, OperatorWritersGiveStreamsTheReaderLists) {
  EXPECT_EQ(ReadBack([](XlStream* s) { XlBeginPage(s, 1, 2, 0); }),
            std::vector<std::string>{"BeginPage Orientation=1 MediaSize=2 MediaSource=0"});
  // Only the operator name is checked here, not how the custom size is listed. An empty result
  // makes at(0) throw, which also fails the test.
  EXPECT_EQ(ReadBack([](XlStream* s) { XlBeginPageCustom(s, 0, 210, 297, 1); }).at(0).rfind("BeginPage ", 0), 0u);
  EXPECT_EQ(ReadBack([](XlStream* s) { XlSetClipRectangle(s, -1, 2, 300, 400); }),
            std::vector<std::string>{"SetClipRectangle BoundingBox=(-1,2,300,400) ClipRegion=0"});
  // Null pointers with zero counts still write all three attributes, as empty arrays.
  EXPECT_EQ(ReadBack([](XlStream* s) { XlText(s, nullptr, 0, nullptr, 0, nullptr, 0); }),
            std::vector<std::string>{"Text TextData=[] XSpacingData=[] YSpacingData=[]"});
  EXPECT_EQ(ReadBack([](XlStream* s) { XlSetROP(s, 0xCC); }), std::vector<std::string>{"SetROP ROP3=204"});
  EXPECT_EQ(ReadBack([](XlStream* s) {
              static const BYTE kCourier[] = {'C', 'o', 'u', 'r', 'i', 'e', 'r'};
              XlSetFont(s, kCourier, 7, 12.0f, 277);
            }),
            std::vector<std::string>{"SetFont FontName=\"Courier\" CharSize=12 SymbolSet=277"});
}

TEST(XlEncoderReadBack, DataReadingOperatorsWithTheirBlocks) {
  EXPECT_EQ(ReadBack([](XlStream* s) {
              // Two rows of 16 one-bit pixels take 2 bytes each, 4 in all. The pad multiple of 1
              // adds nothing, so the block length given to XlReadImage equals the size of the
              // embedded data.
              static const BYTE kRows[] = {0xFF, 0x00, 0xF0, 0x0F};
              XlBeginImage(s, 0, 0, 16, 2, 16, 2);
              XlReadImage(s, 0 + 2, 0, 1, sizeof kRows);
              XlWriteEmbeddedData(s, kRows, sizeof kRows);
              // EndImage is written here by its bare operator tag, since it takes no attributes.
              XlWriteOperator(s, 0xB2);
            }),
            (std::vector<std::string>{
                "BeginImage ColorMapping=0 ColorDepth=0 SourceWidth=16 SourceHeight=2 DestinationSize=(16,2)",
                "ReadImage StartLine=0 BlockHeight=2 CompressMode=0 PadBytesMultiple=1 BlockByteLength=4 data=4",
                "EndImage"}));
}

// The operator name a listing line starts with.
std::string Name(const std::string& line) { return line.substr(0, line.find(' ')); }

// Compares operator names only, in order. Where an operator announces data, the block has to be
// written directly after it with the announced length, or the reader rejects the stream.
TEST(XlEncoderReadBack, EveryOperatorWriterIsReadAsItsOperator) {
  const struct {
    void (*write)(XlStream*);
    std::vector<std::string> operators;
  } cases[] = {
      {[](XlStream* s) {
         static const BYTE kName[] = {'F', '1'};
         static const BYTE kHeader[] = {0, 0, 0, 0};
         XlBeginFontHeader(s, kName, 2);
         XlReadFontHeader(s, sizeof kHeader);
         XlWriteEmbeddedData(s, kHeader, sizeof kHeader);
         XlWriteOperator(s, 0x51);
       },
       {"BeginFontHeader", "ReadFontHeader", "EndFontHeader"}},
      {[](XlStream* s) {
         static const BYTE kGlyph[] = {1, 2, 3};
         XlReadChar(s, 0x41, sizeof kGlyph);
         XlWriteEmbeddedData(s, kGlyph, sizeof kGlyph);
       },
       {"ReadChar"}},
      {[](XlStream* s) {
         static const BYTE kPattern[] = {0xAA, 0x55, 0xAA, 0x55};
         // The pattern is 8 pixels wide and 4 rows high, one byte a row, which matches the four
         // bytes sent. No end operator follows, and the reader accepts that.
         XlBeginRastPattern(s, 0, 0, 8, 4, 8, 4, -5);
         XlReadRastPattern(s, 4, sizeof kPattern);
         XlWriteEmbeddedData(s, kPattern, sizeof kPattern);
       },
       {"BeginRastPattern", "ReadRastPattern"}},
      {[](XlStream* s) {
         static const BYTE kPalette[] = {0x00, 0xFF};
         XlSetColorSpaceGray(s);
         XlSetColorSpacePalette(s, kPalette, sizeof kPalette);
         XlSetBrushNull(s);
         XlSetCharShear(s, 0.5f, 0.0f);
         XlSetCharBoldValue(s, 0.25f);
       },
       {"SetColorSpace", "SetColorSpace", "SetBrushSource", "SetCharShear", "SetCharBoldValue"}},
      {[](XlStream* s) {
         static const BYTE kPoints[] = {1, 2, 3, 4};
         // Giving a number of points instead of an end point makes the operator expect its points
         // as a data block.
         XlLineRelPath(s, 2, 0);
         XlWriteEmbeddedData(s, kPoints, sizeof kPoints);
       },
       {"LineRelPath"}},
      {[](XlStream* s) {
         static const uint16_t kCharacters[] = {0x41, 0x42};
         static const int16_t kAdvances[] = {10, 12};
         XlText(s, kCharacters, 2, kAdvances, 2, kAdvances, 2);
       },
       {"Text"}},
  };
  for (const auto& c : cases) {
    // The first expected operator labels the case, so a case's list must not be empty.
    SCOPED_TRACE(c.operators.front());
    std::vector<std::string> names;
    for (const std::string& line : ReadBack(c.write)) names.push_back(Name(line));
    EXPECT_EQ(names, c.operators);
  }
}

}  // namespace
