// The watermark's PCL XL font from the engine's "Arial" (Liberation Sans) through a memory device
// context, read back by the independent reader.
#include "kodoxl/xl_watermark_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platformgdi/memory_dc.h"
#include "xl_test_stream.h"

namespace {

struct FontDc {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  FontDc() {
    LOGFONTW lf{};
    // A negative height asks GDI for a character height of 100 rather than a cell height, the same
    // 100 the test puts in the record's heightDots.
    lf.lfHeight = -100;
    lf.lfCharSet = 1;
    // Only the five letters are copied; the zeroed LOGFONTW supplies the terminator.
    std::copy_n(u"Arial", 5, lf.lfFaceName);
    font = CreateFontIndirectW(&lf);
    previous = SelectObject(dc, font);
  }
  ~FontDc() {
    // The old font goes back in first, because GDI objects must not be deleted while selected into
    // a device context.
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
  }
};

// Reduces each line to the text before its first space. Only adjacent repeats are merged, so
// consecutive ReadChar lines become one entry while an operator that returns later would show up
// again.
std::vector<std::string> Operators(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const auto& line : lines) names.push_back(line.substr(0, line.find(' ')));
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

TEST(XlWatermarkDownload, SendsHeaderCharactersTextAndRemoval) {
  FontDc font;
  auto stream = xl_tests::KeptStream();
  pcl::PclPdev pdev{};
  pdev.xlStream = stream.get();
  pdev.devmode.watermarkPlacement[4] = 1;  // centred
  kodoxl::WatermarkRecord record{};
  std::copy_n(u"AAB A", 5, record.text);
  std::copy_n(u"Arial", 5, record.faceName);
  record.heightDots = 100;
  // 16385 is 0x4001, the hexadecimal number found in the font name checked at the end.
  record.fontId = 16385;
  ASSERT_TRUE(kodoxl::DownloadWatermarkFontXl(pdev, record, font.dc));
  const auto lines = xl_tests::Listing(stream.get()).lines;
  EXPECT_EQ(Operators(lines),
            (std::vector<std::string>{"BeginFontHeader", "ReadFontHeader", "EndFontHeader", "SetFont", "BeginChar",
                                      "ReadChar", "EndChar", "SetCursorRel", "Text", "RemoveFont"}));
  // "AAB A" has two distinct characters besides the space, A and B, and a repeated one is not sent
  // again.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("ReadChar "); }),
            2);
  // "OT:4001:" and the face's UTF-16 units, low byte first.
  EXPECT_EQ(lines.back(), "RemoveFont FontName=[79 84 58 52 48 48 49 58 65 0 114 0 105 0 97 0 108 0]");
}

TEST(XlWatermarkDownload, AContextWithoutAFontSendsNothing) {
  auto stream = xl_tests::KeptStream();
  // Comparing with the length at the start keeps the check independent of anything the stream
  // already holds.
  const auto before = stream->length;
  pcl::PclPdev pdev{};
  pdev.xlStream = stream.get();
  HDC dc = CreateCompatibleDC(nullptr);
  // The handle is deleted before use, so the download is given a context from which no font can be
  // read.
  DeleteDC(dc);
  EXPECT_FALSE(kodoxl::DownloadWatermarkFontXl(pdev, kodoxl::WatermarkRecord{}, dc));
  EXPECT_EQ(stream->length, before);
}

}  // namespace
