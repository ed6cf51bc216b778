// The watermark's soft font from the engine's "Arial" (Liberation Sans) through a memory device
// context, decoded by the strict PCL reader, and a font the context cannot read.
#include "kodo5e/watermark_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pclcommon_testing/channel_fixture.h"
#include "pclread/pcl5_reader.h"
#include "platformgdi/memory_dc.h"

namespace {

kodo5e::WatermarkRecord Record(const char16_t* text, const char16_t* face) {
  kodo5e::WatermarkRecord record{};
  std::copy_n(text, std::char_traits<char16_t>::length(text), record.text);
  std::copy_n(face, std::char_traits<char16_t>::length(face), record.faceName);
  record.fontId = 16385;
  return record;
}

struct FontDc {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = nullptr;
  HGDIOBJ previous = nullptr;
  explicit FontDc(const char16_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = -100;
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    std::copy_n(face, std::char_traits<char16_t>::length(face), lf.lfFaceName);
    font = CreateFontIndirectW(&lf);
    previous = SelectObject(dc, font);
  }
  ~FontDc() {
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
  }
};

long Count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

using WatermarkDownload5eTest = pcl_testing::ChannelTest;

TEST_F(WatermarkDownload5eTest, SendsEachCharacterOnceUnderItsCode) {
  FontDc font(u"Arial");
  pcl::PclPdev pdev{};
  pdev.channel.printer = printer_;
  ASSERT_TRUE(kodo5e::DownloadWatermarkFont5e(font.dc, Record(u"AAB \u03A9\u03A9", u"Arial"), pdev));
  ASSERT_TRUE(pcl::FlushToPrinter(pdev.channel.output, printer_));
  const std::string bytes = Output();
  EXPECT_EQ(bytes.rfind("\x1B%0A\x1B*c16385D\x1B)s", 0), 0u);
  const auto listing = pclread::ReadPcl5(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  // Three characters sent: "A", "B" and the capital omega under 0x8000 plus its first position.
  EXPECT_EQ(Count(listing.lines, "ESC *c65E"), 1);
  EXPECT_EQ(Count(listing.lines, "ESC *c66E"), 1);
  EXPECT_EQ(Count(listing.lines, "ESC *c32772E"), 1);
  EXPECT_EQ(Count(listing.lines, "ESC *c32E"), 0);
  // The font is made primary for every new character, the space included.
  EXPECT_EQ(Count(listing.lines, "ESC (16385X"), 4);
}

TEST_F(WatermarkDownload5eTest, ControlCharactersNeverEndTheLabel) {
  FontDc font(u"Arial");
  pcl::PclPdev pdev{};
  pdev.channel.printer = printer_;
  pdev.resolution = 600;
  pdev.devmode.watermarkDensity = 255;
  kodo5e::WatermarkRecord record = Record(u"A\u0003;PG;", u"Arial");
  record.size = 100;
  ASSERT_TRUE(kodo5e::DownloadWatermarkFont5e(font.dc, record, pdev));
  ASSERT_TRUE(pcl::FlushToPrinter(pdev.channel.output, printer_));
  const std::string bytes = Output();
  const auto listing = pclread::ReadPcl5(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(Count(listing.lines, "PG"), 0);
  EXPECT_EQ(listing.lines.back(), "ESC *c2F");
}

TEST(WatermarkDownload5e, CodesOfLargeCharactersFollowTheirFirstPosition) {
  const WCHAR text[] = {u'a', 0x3A9, u'b', 0x3A9, 0x3A3, 0};
  EXPECT_EQ(kodo5e::WatermarkCharacterCode(text, 0), u'a');
  EXPECT_EQ(kodo5e::WatermarkCharacterCode(text, 1), 0x8001);
  EXPECT_EQ(kodo5e::WatermarkCharacterCode(text, 3), 0x8001);
  EXPECT_EQ(kodo5e::WatermarkCharacterCode(text, 4), 0x8004);
}

TEST(WatermarkDownload5e, AContextWithoutAFontImageSendsNothing) {
  HDC dc = CreateCompatibleDC(nullptr);
  pcl::PclPdev pdev{};
  // The default face may still be TrueType; a context already deleted reads nothing.
  DeleteDC(dc);
  EXPECT_FALSE(kodo5e::DownloadWatermarkFont5e(dc, Record(u"A", u"Arial"), pdev));
  EXPECT_EQ(pdev.channel.output.count, 0);
}

}  // namespace
