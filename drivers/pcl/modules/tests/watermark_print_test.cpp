// Watermarks of both PCL drivers on queues of the device simulator: empty pages printed through
// the graphics engine's host with the watermark settings in the job's DEVMODE, the job read back
// by the independent reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pclcommon/settings.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform_testing/ansi_code_page.h"
#include "platformgdi/fonts.h"
#include "platformgdi/printer_dc.h"
#include "page_script_queue.h"

namespace {

using pcl::PclDevmode;
using platform::gdi::PrinterDc;
using Lines = std::vector<std::string>;

struct DriverUnderTest {
  const char16_t* queue;
  const char16_t* driver;
  const char16_t* module;
  const char16_t* ini;
};
constexpr DriverUnderTest kKodo5e{u"PCL5e Queue", u"PCL Driver", u"kodo5e", u"kodo5e.ini"};
constexpr DriverUnderTest kKodoxl{u"PCL XL Queue", u"PCL XL Driver", u"kodoxl", u"kodoxl.ini"};

// The watermark settings a test changes; the others as the user interface leaves them.
struct Watermark {
  std::u16string text = u"DRAFT";
  std::u16string face = u"Arial";
  int32_t size = 72, bold = 0;
  BYTE italic = 0;
  int32_t angle = 45, position = 1, density = 255, diagonal = 0, firstPageOnly = 0, background = 0;
  int32_t advance = 40;  // of every character, in dots
};

class WatermarkPrint : public pcl_testing::PageScriptQueue {
 protected:
  explicit WatermarkPrint(const DriverUnderTest& driver)
      : PageScriptQueue({driver.queue, driver.driver, driver.module, driver.ini, {"kodo5e.ini", "kodoxl.ini"}, "", ""}),
        driver_(driver) {}

  // A4 portrait at 600 dpi, one-sided, with the watermark.
  static std::unique_ptr<PclDevmode> Settings(const Watermark& w) {
    auto d = std::make_unique<PclDevmode>();
    pcl::DefaultPclDevmode(*d, false);
    d->pub.dmPaperSize = 9;
    d->duplexMode = 1;
    d->watermarkOn = 1;
    d->watermarkFirstPageOnly = w.firstPageOnly;
    d->watermarkBackground = w.background;
    std::fill(std::begin(d->watermarkText), std::end(d->watermarkText), 0);
    std::copy(w.text.begin(), w.text.end(), d->watermarkText);
    std::fill(std::begin(d->watermarkFace), std::end(d->watermarkFace), 0);
    std::copy(w.face.begin(), w.face.end(), d->watermarkFace);
    d->watermarkDensity = w.density;
    const int32_t placement[8] = {w.size, w.bold, 0, w.angle, w.position, 0, 0, w.diagonal};
    std::copy(std::begin(placement), std::end(placement), d->watermarkPlacement);
    reinterpret_cast<BYTE*>(d.get())[772] = w.italic;
    for (std::size_t i = 0; i < w.text.size(); ++i)
      std::memcpy(reinterpret_cast<BYTE*>(d.get()) + 796 + 4 * i, &w.advance, 4);
    return d;
  }

  // The job of `pages` empty pages as the reader lists it; `beforePage` runs ahead of each page.
  Lines PrintPages(const PclDevmode& d, int pages, const std::function<void(int)>& beforePage = {}) {
    {
      PrinterDc dc(driver_.queue, &d.pub);
      dc.StartDoc(u"watermark");
      for (int page = 0; page < pages; ++page) {
        if (beforePage) beforePage(page);
        dc.StartPage();
        dc.EndPage();
      }
      dc.EndDoc();
    }
    return NextJobLines();
  }

  Lines Print(const Watermark& w, int pages = 1) { return PrintPages(*Settings(w), pages); }

  // Two pages watermarked in the face of InstallBrokenFont, which the engine takes.
  Lines PrintWithBrokenFont();

  static long Count(const Lines& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  }
  static long CountStarting(const Lines& lines, const std::string& start) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
  }
  static std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }

  DriverUnderTest driver_;
};

class Kodo5eWatermark : public WatermarkPrint {
 protected:
  Kodo5eWatermark() : WatermarkPrint(kKodo5e) {}
};

class KodoxlWatermark : public WatermarkPrint {
 protected:
  KodoxlWatermark() : WatermarkPrint(kKodoxl) {}
};

// The label text's bytes as the reader quotes them.
std::string Label(const std::string& text) { return "LB \"" + text + "\""; }

// An engine font file whose glyph locations point far outside the font, in the
// catalog as "Broken"; the engine may refuse it (its default face then stands in).
void InstallBrokenFont() {
  std::ifstream in("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
  std::vector<char> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(font.size(), 12u);
  auto be16 = [&](std::size_t at) { return std::size_t(BYTE(font[at])) << 8 | BYTE(font[at + 1]); };
  auto be32 = [&](std::size_t at) { return be16(at) << 16 | be16(at + 2); };
  for (std::size_t i = 0, n = be16(4); i < n; ++i) {
    const std::string tag(font.data() + 12 + 16 * i, 4);
    const std::size_t offset = be32(12 + 16 * i + 8), length = be32(12 + 16 * i + 12);
    ASSERT_LE(offset + length, font.size());
    // Every glyph location but the first far past the end.
    if (tag == "loca") std::fill(font.begin() + long(offset) + 4, font.begin() + long(offset + length), char(0x7F));
  }
  const std::filesystem::path file = platform::Root() / "broken.ttf";
  std::ofstream(file, std::ios::binary).write(font.data(), long(font.size()));
  // The catalog with its defaults, then the face added to its [Fonts] section.
  platform::gdi::ReloadFontCatalog();
  (void)platform::gdi::CatalogFaces();
  std::ifstream catalogIn(platform::gdi::FontCatalogPath(), std::ios::binary);
  std::string catalog((std::istreambuf_iterator<char>(catalogIn)), std::istreambuf_iterator<char>());
  catalogIn.close();
  const std::size_t section = catalog.find("[Fonts]");
  ASSERT_NE(section, std::string::npos);
  catalog.insert(catalog.find('\n', section) + 1, "Broken=" + file.string() + "\r\n");
  std::ofstream(platform::gdi::FontCatalogPath(), std::ios::binary | std::ios::trunc) << catalog;
  platform::gdi::ReloadFontCatalog();
}

TEST_F(Kodo5eWatermark, ArialIsTheResidentFaceOnAWesternCodePage) {
  platform_testing::ScopedAnsiCodePage western(1252);
  const Lines lines = Print(Watermark{});
  EXPECT_EQ(Count(lines, "SD 1,629,2,1,4,72,5,0,6,0,7,16602"), 1) << Joined(lines);
  EXPECT_EQ(Count(lines, Label("DRAFT")), 1);
  EXPECT_EQ(CountStarting(lines, "ESC )s"), 0);
  // After the label: PCL again and the page's registration.
  const auto label = std::find(lines.begin(), lines.end(), Label("DRAFT"));
  ASSERT_GE(std::distance(label, lines.end()), 4);
  EXPECT_EQ(Lines(label + 1, label + 4), (Lines{"ESC %1A", "ESC &l0U", "ESC &l50Z"}));
}

// The font definition of a resident face: bold and italic by the settings, a fixed pitch of 120 /
// height characters an inch with two decimals (110 points: 1.0959 gives "1.09").
TEST_F(Kodo5eWatermark, ResidentFontDefinitions) {
  platform_testing::ScopedAnsiCodePage western(1252);
  struct Case {
    const char16_t* face;
    int32_t size, bold;
    BYTE italic;
    const char* definition;
  };
  const Case cases[] = {{u"Arial", 72, 700, 1, "SD 1,629,2,1,4,72,5,1,6,3,7,16602"},
                        {u"Courier", 110, 0, 0, "SD 1,629,2,0,3,1.09,4,110,5,0,6,0,7,4099"},
                        {u"CourierPS", 60, 0, 0, "SD 1,629,2,0,3,2.00,4,60,5,0,6,0,7,4099"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definition);
    Watermark w;
    w.face = c.face;
    w.size = c.size;
    w.bold = c.bold;
    w.italic = c.italic;
    const Lines lines = Print(w);
    EXPECT_EQ(Count(lines, c.definition), 1) << Joined(lines);
  }
}

// "Symbol" is resident on no code page but its own, so its characters are downloaded; so is Arial
// on a code page its resident rows lack.
TEST_F(Kodo5eWatermark, FacesNotResidentHereAreDownloaded) {
  struct Case {
    const char16_t* face;
    UINT codePage;
  };
  for (const Case& c : {Case{u"Symbol", 1252}, Case{u"Arial", 1250}}) {
    SCOPED_TRACE(c.codePage);
    platform_testing::ScopedAnsiCodePage page(c.codePage);
    Watermark w;
    w.face = c.face;
    w.text = u"DADA";
    const Lines lines = Print(w);
    EXPECT_EQ(CountStarting(lines, "SD 1,"), 0) << Joined(lines);
    EXPECT_EQ(CountStarting(lines, "ESC )s"), 1);
    // "D" and "A" once each, every character labelled, the font deleted at the end.
    EXPECT_EQ(Count(lines, "ESC *c68E"), 1);
    EXPECT_EQ(Count(lines, "ESC *c65E"), 1);
    EXPECT_EQ(Count(lines, Label("D")) + Count(lines, Label("A")), 4);
    EXPECT_EQ(Count(lines, "ESC *c2F"), 1);
  }
}

TEST_F(Kodo5eWatermark, DensityChoosesThePenAndFill) {
  platform_testing::ScopedAnsiCodePage western(1252);
  struct Case {
    int32_t density;
    const char* pen;
    const char* fill;
    long patternDownloads;
  };
  const Case cases[] = {{255, "ESC *v0T", "FT", 0},
                        {0, "ESC *v1T", "FT", 0},
                        {128, "ESC *v4T", "FT 22,74", 1},
                        {31, "ESC *v4T", "FT 22,25", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.density);
    Watermark w;
    w.density = c.density;
    const Lines lines = Print(w, 2);
    EXPECT_EQ(Count(lines, c.pen), 2) << Joined(lines);
    // The fill type is remembered within a page.
    EXPECT_EQ(Count(lines, c.fill), 2);
    // A grey's pattern is downloaded once and selected again on the next page.
    EXPECT_EQ(CountStarting(lines, "ESC *c" + std::to_string(c.density / 2 + 10) + "G"), c.patternDownloads * 2);
    EXPECT_EQ(CountStarting(lines, "ESC *c44W"), c.patternDownloads);
  }
}

TEST_F(Kodo5eWatermark, PagesCarryItAsFirstPageOnlyAndBackgroundSay) {
  platform_testing::ScopedAnsiCodePage western(1252);
  struct Case {
    int32_t firstPageOnly, background;
    long labels;
  };
  for (const Case& c : {Case{0, 0, 3}, Case{1, 0, 1}, Case{0, 1, 3}, Case{1, 1, 1}}) {
    SCOPED_TRACE(c.firstPageOnly * 10 + c.background);
    Watermark w;
    w.firstPageOnly = c.firstPageOnly;
    w.background = c.background;
    const Lines lines = Print(w, 3);
    EXPECT_EQ(Count(lines, Label("DRAFT")), c.labels) << Joined(lines);
    const auto label = std::find(lines.begin(), lines.end(), Label("DRAFT"));
    const auto pageEnd = std::find(lines.begin(), lines.end(), "ESC &l1X");
    // A background watermark goes ahead of the page's body, the other one after it.
    const auto transparency = std::find(lines.begin(), lines.end(), "ESC *v1N");
    EXPECT_EQ(label < transparency, c.background == 1);
    EXPECT_LT(label, pageEnd);
  }
}

TEST_F(Kodo5eWatermark, TheDiagonalOfAnA4Page) {
  platform_testing::ScopedAnsiCodePage western(1252);
  Watermark w;
  w.diagonal = 1;
  w.angle = 0;
  const Lines lines = Print(w);
  // kodo5e's A4 portrait: 4676 x 6730 printable dots.
  const double a = std::atan(6730.0 / 4676.0);
  const std::string di =
      "DI " + std::to_string(int(std::cos(a) * 10000 + 0.5)) + "," + std::to_string(int(std::sin(a) * 10000 + 0.5));
  EXPECT_EQ(Count(lines, di), 1) << Joined(lines);
}

// An ETX in the text would end the label and run the rest as HP-GL/2 instructions: it is labelled as
// a space, in the resident face and in the downloaded one.
TEST_F(Kodo5eWatermark, ControlCharactersNeverEndTheLabel) {
  platform_testing::ScopedAnsiCodePage western(1252);
  for (const char16_t* face : {u"Arial", u"Symbol"}) {
    Watermark w;
    w.face = face;
    w.text = u"A\x03;PG;";
    const Lines lines = Print(w);
    EXPECT_EQ(CountStarting(lines, "PG"), 0) << Joined(lines);
    EXPECT_EQ(Count(lines, face == std::u16string(u"Arial") ? Label("A ;PG;") : Label(" ")), 1);
    EXPECT_EQ(Count(lines, "ESC &l1X"), 1);
  }
}

Lines WatermarkPrint::PrintWithBrokenFont() {
  InstallBrokenFont();
  EXPECT_TRUE(platform::gdi::FontCatalogErrors().empty());
  Watermark w;
  w.face = u"Broken";
  return Print(w, 2);
}

// Glyph data outside the font are never read: the characters go as empty blocks and the job goes on.
TEST_F(Kodo5eWatermark, ABrokenFontNeverStopsTheJob) {
  const Lines lines = PrintWithBrokenFont();
  EXPECT_EQ(CountStarting(lines, "ESC (s"), 10) << Joined(lines);
  EXPECT_EQ(Count(lines, "ESC (s10W data=10"), 10);
  EXPECT_EQ(Count(lines, "ESC &l1X"), 2);
  EXPECT_EQ(lines.back(), "UEL");
}

TEST_F(KodoxlWatermark, BoldChoosesTheResidentFaceOrItsEmulation) {
  platform_testing::ScopedAnsiCodePage western(1252);
  struct Case {
    int32_t bold;
    const char* font;
    long emulated;
  };
  for (const Case& c : {Case{700, "Arial         Bd", 0}, Case{1, "Arial           ", 1}}) {
    SCOPED_TRACE(c.bold);
    Watermark w;
    w.bold = c.bold;
    w.density = 128;
    const Lines lines = Print(w);
    EXPECT_EQ(CountStarting(lines, "SetFont FontName=\"" + std::string(c.font) + "\" CharSize=600 SymbolSet=629"), 1)
        << Joined(lines);
    EXPECT_EQ(Count(lines, "SetCharBoldValue CharBoldValue=0.015"), c.emulated);
    EXPECT_EQ(Count(lines, "SetBrushSource GrayLevel=128"), 1);
    EXPECT_EQ(CountStarting(lines, "BeginFontHeader"), 0);
  }
}

// The density setting shows as kodo5e shows it: 255 solid black, 0 solid white, and between them
// the grey of kodo5e's pattern of level density / 2 (PCL XL's grey levels run from 0 black).
TEST_F(KodoxlWatermark, DensityIsTheGreyKodo5ePrints) {
  platform_testing::ScopedAnsiCodePage western(1252);
  struct Case {
    int32_t density, grey;
  };
  for (const Case& c : {Case{255, 0}, Case{0, 255}, Case{128, 128}, Case{31, 30}, Case{254, 254}}) {
    SCOPED_TRACE(c.density);
    for (const char16_t* face : {u"Arial", u"Symbol"}) {
      Watermark w;
      w.density = c.density;
      w.face = face;
      const Lines lines = Print(w);
      EXPECT_EQ(Count(lines, "SetBrushSource GrayLevel=" + std::to_string(c.grey)), 1) << Joined(lines);
    }
  }
}

TEST_F(KodoxlWatermark, TheDiagonalOfAnA4PageIs55Degrees) {
  platform_testing::ScopedAnsiCodePage western(1252);
  Watermark w;
  w.diagonal = 1;
  w.angle = 0;
  const Lines lines = Print(w);
  EXPECT_EQ(Count(lines, "SetCharAngle CharAngle=55"), 1) << Joined(lines);
}

// -1 is never remembered, so every page writes it again.
TEST_F(KodoxlWatermark, AnAngleOfMinusOneIsWrittenOnEveryPage) {
  platform_testing::ScopedAnsiCodePage western(1252);
  Watermark w;
  w.angle = -1;
  const Lines lines = Print(w, 3);
  EXPECT_EQ(Count(lines, "SetCharAngle CharAngle=-1"), 3) << Joined(lines);
  EXPECT_EQ(CountStarting(lines, "Text "), 3);
}

TEST_F(KodoxlWatermark, FirstPageOnly) {
  platform_testing::ScopedAnsiCodePage western(1252);
  Watermark w;
  w.firstPageOnly = 1;
  const Lines lines = Print(w, 3);
  EXPECT_EQ(CountStarting(lines, "Text "), 1) << Joined(lines);
  EXPECT_EQ(CountStarting(lines, "EndPage"), 3);
}

TEST_F(KodoxlWatermark, ACharacterOutsideTheFontPrintsAsItsDefault) {
  platform_testing::ScopedAnsiCodePage western(1252);
  // The resident Arial's range and default character, from its metrics resource (row 7).
  std::ifstream in(std::string(PCL_FONT_METRICS) + "/resident_07.pfm", std::ios::binary);
  std::vector<char> pfm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(pfm.size(), 97u);
  const int first = BYTE(pfm[95]), fallback = first + BYTE(pfm[97]);
  ASSERT_GT(first, 1);
  Watermark w;
  w.text =
      u"A\x01"
      "B";
  const Lines lines = Print(w);
  EXPECT_EQ(CountStarting(lines, "Text TextData=[65 " + std::to_string(fallback) + " 66]"), 1) << Joined(lines);
}

// Once the face was not resident on the code page, every later watermark of the job is downloaded.
TEST_F(KodoxlWatermark, ACodePageMismatchDownloadsFromThenOn) {
  platform_testing::ScopedAnsiCodePage restore(1252);
  Watermark w;
  const Lines lines = PrintPages(*Settings(w), 3, [](int page) { platform::SetAnsiCodePage(page == 0 ? 1250 : 1252); });
  EXPECT_EQ(CountStarting(lines, "BeginFontHeader"), 3) << Joined(lines);
  EXPECT_EQ(CountStarting(lines, "RemoveFont"), 3);
  EXPECT_EQ(CountStarting(lines, "SetFont FontName=\"Arial"), 0);
}

TEST_F(KodoxlWatermark, ABrokenFontNeverStopsTheJob) {
  const Lines lines = PrintWithBrokenFont();
  EXPECT_EQ(CountStarting(lines, "ReadChar "), 10) << Joined(lines);
  EXPECT_EQ(CountStarting(lines, "ReadChar CharCode=68 CharDataSize=6 "), 2);
  EXPECT_EQ(CountStarting(lines, "EndPage"), 2);
  EXPECT_EQ(lines.back(), "UEL");
}

}  // namespace
