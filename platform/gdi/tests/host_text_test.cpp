#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platformgdi/printer_gdi.h"
#include "platform_testing/fresh_root.h"
#include "platformgdi_testing/kit.h"
#include "platformgdi_testing/recorder_queue.h"

using namespace platformgdi_testing;

namespace {

class HostTextTest : public RecorderQueueTest {
 protected:
  // One page with one run of `text` at (x, y) in a font of `face` 20 pixels to the em, each
  // advance `advance` pixels (0: the font's own); the recorder's lines of EndPage.
  std::string PrintRun(const std::u16string& face, const std::u16string& text, int advance, LONG x = 50, LONG y = 40,
                       bool underline = false, UINT options = 0, const RECT* rect = nullptr) {
    HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
    EXPECT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof doc, u"Text", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_EQ(StartPage(dc), 1);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfUnderline = underline;
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<INT> dx(text.size(), advance);
    EXPECT_TRUE(ExtTextOutW(dc, x, y, options, rect, text.c_str(), UINT(text.size()), advance ? dx.data() : nullptr))
        << GetLastError();
    SelectObject(dc, old);
    DeleteObject(font);  // the page keeps what it recorded
    Take();
    EXPECT_EQ(EndPage(dc), 1);
    std::string log = Take();
    EndDoc(dc);
    DeleteDC(dc);
    return log;
  }
};

// Liberation Sans ("Arial") at 20 pixels to the em: ascent round(1854 * 20 / 2048) = 18, descent
// round(434 * 20 / 2048) = 4 (its OS/2 win metrics); glyph indexes 'H' 43, 'e' 72, 'l' 79, 'o' 82.
// With advances of 10 the five glyphs stand at x = 50, 60, ... 90 on the baseline y = 40 + 18.
TEST_F(HostTextTest, ATrueTypeRunGoesToTheDriverAsGlyphBitsOrAsPaths) {
  const struct {
    const char* settings;
    const char* mode;
    const char* definition;
  } cases[] = {
      {"page=400x300", "bits", "bits"},
      {"page=400x300;glyphmode=paths", "paths", "path points=12"},  // 'H': twelve corners, no curves
  };
  for (const auto& c : cases) {
    Configure(c.settings);
    EXPECT_EQ(PrintRun(u"Arial", u"Hello", 10),
              std::string("DrvStartPage\n"
                          "DrvGetGlyphMode truetype+raster -> ") +
                  c.mode +
                  "\n"
                  "DrvTextOut surf=400x300 clip=trivial font=truetype+raster glyphs=5 bk=(50,40,100,62) opaque=null "
                  "extra=null mix=0x0D0D\n"
                  "STROBJ_bEnum 5 (50,58)..(90,58) hg=43..82 " +
                  c.definition +
                  "\n"
                  "DrvSendPage\n")
        << c.settings;
  }
}

// The run's bounds lean past the page's left edge, so it is clipped to the page.
TEST_F(HostTextTest, ARunOfMoreThan64GlyphsComesInTwoBatches) {
  Configure("page=400x300");
  EXPECT_EQ(
      PrintRun(u"Arial", std::u16string(70, u'x'), 5, 10, 40),
      "DrvStartPage\n"
      "DrvGetGlyphMode truetype+raster -> bits\n"
      "DrvTextOut surf=400x300 clip=rect(0,40,380,62) font=truetype+raster glyphs=70 bk=(10,40,360,62) opaque=null "
      "extra=null mix=0x0D0D\n"
      "STROBJ_bEnum 64 (10,58)..(325,58) hg=91..91 bits\n"
      "STROBJ_bEnum 6 (330,58)..(355,58) hg=91..91 bits\n"
      "DrvSendPage\n");
}

TEST_F(HostTextTest, ARunAcrossTwoBandsIsPlayedInEachClippedAndShifted) {
  // The cell from y = 20 to 42 lies in the first two bands of 30 lines; the third never sees it.
  // Each band's clip is the cell widened by half the widest glyph (20 pixels here) on both sides.
  Configure("page=400x90;band=30");
  EXPECT_EQ(PrintRun(u"Arial", u"Hello", 10, 50, 20),
            "DrvStartPage\n"
            "DrvStartBanding -> (0,0)\n"
            "DrvGetGlyphMode truetype+raster -> bits\n"
            "DrvTextOut surf=400x30 clip=rect(30,20,120,30) font=truetype+raster glyphs=5 bk=(50,20,100,42) "
            "opaque=null extra=null mix=0x0D0D\n"
            "STROBJ_bEnum 5 (50,38)..(90,38) hg=43..82 bits\n"
            "DrvNextBand -> (0,30)\n"
            "DrvGetGlyphMode truetype+raster -> bits\n"
            "DrvTextOut surf=400x30 clip=rect(30,0,120,12) font=truetype+raster glyphs=5 bk=(50,-10,100,12) "
            "opaque=null extra=null mix=0x0D0D\n"
            "STROBJ_bEnum 5 (50,8)..(90,8) hg=43..82 bits\n"
            "DrvNextBand -> (0,60)\n"
            "DrvNextBand -> (-1,-1)\n");
}

TEST_F(HostTextTest, AnOpaqueClippedRunHandsItsRectangleToTheDriverAndIsClippedToIt) {
  Configure("page=400x300");
  const RECT box{40, 30, 80, 70};
  EXPECT_EQ(PrintRun(u"Arial", u"Hello", 10, 50, 40, false, ETO_OPAQUE | ETO_CLIPPED, &box),
            "DrvStartPage\n"
            "DrvGetGlyphMode truetype+raster -> bits\n"
            "DrvTextOut surf=400x300 clip=rect(40,30,80,70) font=truetype+raster glyphs=5 bk=(50,40,100,62) "
            "opaque=(40,30,80,70) extra=null mix=0x0D0D\n"
            "STROBJ_bEnum 5 (50,58)..(90,58) hg=43..82 bits\n"
            "DrvSendPage\n");
}

// The recorder's "Albertus Medium": advances of 550 and an ascent of 800 in a 1000-unit em, so at
// 20 pixels 11 and 16; handles are the characters' codes. Its underline (position -100, size 50)
// is one pixel thick, 2 pixels below the baseline, as long as the run's 55 pixels.
TEST_F(HostTextTest, ADeviceFontPickedByNameIsPlacedByTheDriverAndNeverDrawnByTheEngine) {
  const std::string run =
      "DrvTextOut surf=400x300 clip=trivial font=device face=1 \"Albertus Medium\" record=driver glyphs=5 "
      "bk=(50,40,105,60) opaque=null extra=";
  const std::string batch = " mix=0x0D0D\nSTROBJ_bEnum 5 (50,56)..(94,56) hg=72..111 none\n";
  const struct {
    const char* settings;
    std::string expected;
  } cases[] = {
      // Without the strike-out cap the engine draws the underline through the driver's blit.
      {"page=400x300;devicefonts=1", run + "null" + batch +
                                         "DrvBitBlt surf=400x300 clip=trivial rect=(50,58,105,59) rop4=0xF0F0 "
                                         "src=none brush\n"},
      {"page=400x300;devicefonts=1;strike=1", run + "(50,58,105,59)" + batch},
      // A driver that refuses its own font's text gets no glyphs drawn in its place.
      {"page=400x300;devicefonts=1;strike=1;fail=DrvTextOut", run + "(50,58,105,59) mix=0x0D0D -> FALSE\n"},
  };
  for (const auto& c : cases) {
    Configure(c.settings);
    EXPECT_EQ(PrintRun(u"Albertus Medium", u"Hello", 0, 50, 40, true),
              "DrvStartPage\n"
              "DrvGetGlyphMode device face=1 \"Albertus Medium\" record=driver -> bits\n" +
                  c.expected + "DrvSendPage\n")
        << c.settings;
  }
}

TEST_F(HostTextTest, ADeviceFontsMetricsComeFromTheDriversRecord) {
  Configure("page=400x300;devicefonts=1");
  HDC ic = CreateICW(nullptr, kQueue.c_str(), nullptr, nullptr);
  ASSERT_NE(ic, nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -20;
  std::u16string_view face = u"Albertus Medium";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  SelectObject(ic, font);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(ic, &tm)) << GetLastError();
  EXPECT_EQ(tm.tmAscent, 16);
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(tm.tmInternalLeading, 0);
  EXPECT_EQ(tm.tmAveCharWidth, 11);
  EXPECT_EQ(tm.tmWeight, 500);
  EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_DEVICE | TMPF_TRUETYPE), TMPF_DEVICE);
  SIZE extent{};
  EXPECT_TRUE(GetTextExtentPoint32W(ic, u"Hello", 5, &extent));
  EXPECT_EQ(extent.cx, 55);
  EXPECT_EQ(extent.cy, 20);
  EXPECT_EQ(GetFontData(ic, 0, 0, nullptr, 0), GDI_ERROR);  // no file behind a device font
  DeleteDC(ic);
  DeleteObject(font);
}

// Ink of the page the recorder saved, inside and outside a box.
struct Ink {
  int inside = 0, outside = 0;
};
Ink InkOf(const std::filesystem::path& page, const RECTL& box) {
  const PnmImage image = ReadPnm(page.string());
  Ink ink;
  for (LONG y = 0; y < image.height; ++y)
    for (LONG x = 0; x < image.width; ++x)
      if (image.At(x, y) != 0xFFFFFF)
        ++(x >= box.left && x < box.right && y >= box.top && y < box.bottom ? ink.inside : ink.outside);
  return ink;
}

TEST_F(HostTextTest, WithoutTheDriversTextTheEngineDrawsTheGlyphs) {
  const std::string pages = platform_testing::CurrentRoot().string();
  const struct {
    std::string settings;
    const char* expected;
  } cases[] = {
      // Not hooked: no DrvTextOut at all.
      {"page=400x300;hooks=0x0001;pages=" + pages,
       "DrvStartPage\nDrvGetGlyphMode truetype+raster -> bits\nDrvSendPage\n"},
      {"page=400x300;fail=DrvTextOut;pages=" + pages,
       "DrvStartPage\nDrvGetGlyphMode truetype+raster -> bits\n"
       "DrvTextOut surf=400x300 clip=trivial font=truetype+raster glyphs=5 bk=(50,40,100,62) opaque=null "
       "extra=null mix=0x0D0D -> FALSE\nDrvSendPage\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(platform_testing::CurrentRoot() / "page-1.ppm");
    Configure(c.settings);
    EXPECT_EQ(PrintRun(u"Arial", u"Hello", 10), c.expected) << c.settings;
    const Ink ink = InkOf(platform_testing::CurrentRoot() / "page-1.ppm", {50, 40, 100, 62});
    EXPECT_GT(ink.inside, 50) << c.settings;
    EXPECT_EQ(ink.outside, 0) << c.settings;
  }
}

// The DC's text and background colours reach DrvTextOut as its foreground brush and, with an
// opaque rectangle, its opaque brush; where the driver refuses the text the engine draws the run
// in them. Colours on the recorder's surface are 0xRRGGBB.
TEST_F(HostTextTest, ARedRunOnAnOpaqueYellowBoxGoesInItsColours) {
  const std::string pages = platform_testing::CurrentRoot().string();
  constexpr COLORREF kRed = 0x0000FF, kYellow = 0x00FFFF;
  const RECT box{40, 30, 120, 70};
  for (const std::string& settings : {"page=400x300;pages=" + pages, "page=400x300;fail=DrvTextOut;pages=" + pages}) {
    Configure(settings);
    HDC dc = CreateDCW(nullptr, kQueue.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(GetTextColor(dc), 0x000000u);
    EXPECT_EQ(GetBkColor(dc), 0xFFFFFFu);
    EXPECT_EQ(SetTextColor(dc, kRed), 0x000000u);
    EXPECT_EQ(SetBkColor(dc, kYellow), 0xFFFFFFu);
    EXPECT_EQ(GetTextColor(dc), kRed);
    EXPECT_EQ(GetBkColor(dc), kYellow);
    DOCINFOW doc{sizeof doc, u"Text", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_EQ(StartPage(dc), 1);
    const std::u16string text = u"Hello";
    EXPECT_TRUE(ExtTextOutW(dc, 50, 40, ETO_OPAQUE, &box, text.c_str(), UINT(text.size()), nullptr));
    // A run without an opaque rectangle has no opaque brush to show.
    EXPECT_TRUE(ExtTextOutW(dc, 50, 200, 0, nullptr, text.c_str(), UINT(text.size()), nullptr));
    Take();
    EXPECT_EQ(EndPage(dc), 1);
    const std::string log = Take();
    EndDoc(dc);
    DeleteDC(dc);
    EXPECT_NE(log.find("opaque=(40,30,120,70) fore=FF0000 back=FFFF00 extra=null"), std::string::npos) << log;
    EXPECT_NE(log.find("opaque=null fore=FF0000 extra=null"), std::string::npos) << log;
    // Drawn by the engine (the driver refused): red glyphs on yellow inside the box, nothing else
    // but white.
    if (settings.find("fail=") == std::string::npos) continue;
    const PnmImage image = ReadPnm((platform_testing::CurrentRoot() / "page-1.ppm").string());
    long red = 0, yellow = 0, other = 0;
    for (LONG y = 0; y < 150; ++y)
      for (LONG x = 0; x < image.width; ++x) {
        const bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        const auto pixel = image.At(x, y);
        if (pixel == 0xFF0000 && inBox)
          ++red;
        else if (pixel == 0xFFFF00 && inBox)
          ++yellow;
        else if (pixel != 0xFFFFFF || inBox)
          ++other;
      }
    EXPECT_GT(red, 50) << settings;
    EXPECT_GT(yellow, 80 * 40 / 2) << settings;
    EXPECT_EQ(other, 0) << settings;
  }
}

}  // namespace
