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

struct StreamDeleter {
  void operator()(XlStream* stream) const { DestroyXlStream(stream); }
};

std::vector<std::string> ReadBack(void (*write)(XlStream*)) {
  std::unique_ptr<XlStream, StreamDeleter> stream(CreateXlStream(kXlStreamBufferSize));
  EXPECT_NE(stream, nullptr);
  stream->channel.bookletPrint = TRUE;  // keep the bytes in the stream's buffer
  XlWriteStreamHeader(stream.get());
  write(stream.get());
  EXPECT_EQ(stream->errorState, 0);
  const std::vector<std::uint8_t> bytes(stream->buffer, stream->buffer + stream->length);
  std::vector<std::string> lines = pclread::ReadXlStream(bytes).lines;
  EXPECT_EQ(lines.at(0).rfind("HP-PCL XL 2.0 little-endian", 0), 0u) << lines.at(0);
  lines.erase(lines.begin());
  return lines;
}

TEST(XlEncoderReadBack, OperatorWritersGiveStreamsTheReaderLists) {
  EXPECT_EQ(ReadBack([](XlStream* s) { XlBeginPage(s, 1, 2, 0); }),
            std::vector<std::string>{"BeginPage Orientation=1 MediaSize=2 MediaSource=0"});
  EXPECT_EQ(ReadBack([](XlStream* s) { XlBeginPageCustom(s, 0, 210, 297, 1); }).at(0).rfind("BeginPage ", 0), 0u);
  EXPECT_EQ(ReadBack([](XlStream* s) { XlSetClipRectangle(s, -1, 2, 300, 400); }),
            std::vector<std::string>{"SetClipRectangle BoundingBox=(-1,2,300,400) ClipRegion=0"});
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
              static const BYTE kRows[] = {0xFF, 0x00, 0xF0, 0x0F};
              XlBeginImage(s, 0, 0, 16, 2, 16, 2);
              XlReadImage(s, 0 + 2, 0, 1, sizeof kRows);
              XlWriteEmbeddedData(s, kRows, sizeof kRows);
              XlWriteOperator(s, 0xB2);
            }),
            (std::vector<std::string>{
                "BeginImage ColorMapping=0 ColorDepth=0 SourceWidth=16 SourceHeight=2 DestinationSize=(16,2)",
                "ReadImage StartLine=0 BlockHeight=2 CompressMode=0 PadBytesMultiple=1 BlockByteLength=4 data=4",
                "EndImage"}));
}

}  // namespace
