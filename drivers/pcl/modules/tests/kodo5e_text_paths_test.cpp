// kodo5e's text that the printer's fonts cannot shape, printed through the host to a queue on the
// device simulator: a stretched font, a simulated style or a job-scaled page arrive as filled
// HP-GL/2 glyph outlines; ordinary runs stay soft-font text.
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "page_script_queue.h"
#include "pclcommon/settings.h"
#include "platformgdi/ddi.h"
#include "platformgdi/fonts.h"
#include "platformgdi/printer_dc.h"

namespace {

using platform::gdi::PrinterDc;

constexpr char16_t kQueue[] = u"PCL5e Queue";
constexpr char kArialFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr LONG kEm = 100, kX = 300, kY = 300;

class Kodo5eTextPaths : public pcl_testing::PageScriptQueue {
 protected:
  Kodo5eTextPaths()
      : PageScriptQueue({kQueue, u"PCL Driver", u"kodo5e", u"kodo5e.ini", {"kodo5e.ini"}, KODO5E_GOLDENS, ""}) {}

  // Letter at 600 dpi, TrueType fonts downloaded as outlines.
  static pcl::PclDevmode Letter() {
    pcl::PclDevmode devmode{};
    pcl::DefaultPclDevmode(devmode, false);
    devmode.pub.dmPaperSize = 1;
    devmode.noDeviceFonts = 1;
    return devmode;
  }

  // One run printed at (kX, kY), then a square at (1000, 1000); the device's listing. `transform` (may be null)
  // receives the realized font's notional-to-device transform.
  std::vector<std::string> PrintRun(pcl::PclDevmode devmode, const LOGFONTW& font, const std::u16string& text,
                                    XFORML* transform = nullptr) {
    {
      PrinterDc dc(kQueue, &devmode.pub);
      dc.StartDoc(u"text");
      dc.StartPage();
      dc.SelectFont(font);
      if (transform != nullptr) {
        XFORMOBJ* xo = FONTOBJ_pxoGetXform(dc.Font());
        EXPECT_NE(xo, nullptr);
        if (xo != nullptr) XFORMOBJ_iGetXform(xo, transform);
      }
      dc.TextOut(kX, kY, 0, nullptr, reinterpret_cast<const WCHAR*>(text.c_str()), UINT(text.size()), nullptr);
      // A square after the text: paths drawn after the glyphs are no longer moved by them.
      dc.SelectPen(platform::gdi::LogPen{platform::gdi::PS_NULL});
      dc.SelectBrush(platform::gdi::LogBrush{platform::gdi::LogBrush::Kind::kSolid, 0x000000});
      dc.Polygon({{1000, 1000}, {1100, 1000}, {1100, 1100}, {1000, 1100}}, true, false);
      dc.EndPage();
      dc.EndDoc();
    }
    return NextJobLines();
  }
};

LOGFONTW Face(std::u16string_view face, LONG width = 0, LONG weight = 400, BYTE italic = 0) {
  LOGFONTW lf{};
  lf.lfHeight = -kEm;
  lf.lfWidth = width;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

std::size_t CountStarting(const std::vector<std::string>& lines, const std::string& start) {
  return std::size_t(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
}

// Characters printed, as text or as transparent data; the page's closing form feed not counted.
std::size_t TextLines(const std::vector<std::string>& lines) {
  return CountStarting(lines, "text ") + CountStarting(lines, "ESC &p") - CountStarting(lines, "text \"\\x0C\"");
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct Box {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  void Add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
};

// Every point the listing's polyline-encoded paths and Bezier curves reach, as one box.
Box PathPoints(const std::vector<std::string>& lines) {
  Box box;
  int x = 0, y = 0;
  for (const std::string& line : lines) {
    if (line.starts_with("PE abs up (")) {
      std::sscanf(line.c_str(), "PE abs up (%d,%d)", &x, &y);
      box.Add(x, y);
    } else if (line.starts_with("PE (")) {
      for (std::size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) {
        int dx = 0, dy = 0;
        std::sscanf(line.c_str() + at, "(%d,%d)", &dx, &dy);
        x += dx, y += dy;
        box.Add(x, y);
      }
    } else if (line.starts_with("BZ ")) {
      int p[6] = {};
      std::sscanf(line.c_str(), "BZ %d,%d,%d,%d,%d,%d", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
      for (int i = 0; i < 6; i += 2) box.Add(p[i], p[i + 1]);
      x = p[4], y = p[5];
    }
  }
  return box;
}

// The glyph of `c` in the font file: its outline's box in font units, and the file's ascent.
struct FileGlyph {
  FT_BBox box{};
  FT_UShort unitsPerEm = 0;
  FT_UShort winAscent = 0;
};

FileGlyph ReadFileGlyph(const char* file, char16_t c) {
  FileGlyph glyph;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, file, 0, &face), 0);
  if (face != nullptr) {
    EXPECT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE), 0);
    FT_Outline_Get_CBox(&face->glyph->outline, &glyph.box);
    glyph.unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr) glyph.winAscent = os2->usWinAscent;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyph;
}

// A font twice as wide as it is tall is filled as outlines at the font's place and shape: the
// outline of "H" spans what the font file's outline, stretched by the realized transform, spans.
TEST_F(Kodo5eTextPaths, AStretchedFontIsFilledAsItsGlyphOutlines) {
  XFORML m{};
  const std::vector<std::string> lines = PrintRun(Letter(), Face(u"Arial", kEm), u"H", &m);
  EXPECT_GT(std::abs(m.eM11), std::abs(m.eM22) * 1.5) << "the font is not stretched";
  EXPECT_EQ(CountStarting(lines, "ESC )s"), 0u) << Joined(lines);
  EXPECT_EQ(TextLines(lines), 0u) << Joined(lines);
  EXPECT_EQ(CountStarting(lines, "FP 1"), 1u) << Joined(lines);
  const auto square = std::find(lines.begin(), lines.end(), "PE abs up (1000,1000)");
  ASSERT_NE(square, lines.end()) << Joined(lines);

  const FileGlyph h = ReadFileGlyph(kArialFile, u'H');
  ASSERT_GT(h.unitsPerEm, 0);
  const double sx = std::abs(m.eM11), sy = std::abs(m.eM22);
  const double baseline = kY + std::round(h.winAscent * double(kEm) / h.unitsPerEm);
  const Box box = PathPoints(std::vector<std::string>(lines.begin(), square));
  EXPECT_NEAR(box.left, kX + h.box.xMin * sx, 1.0);
  EXPECT_NEAR(box.right, kX + h.box.xMax * sx, 1.0);
  EXPECT_NEAR(box.top, baseline - h.box.yMax * sy, 1.0);
  EXPECT_NEAR(box.bottom, baseline - h.box.yMin * sy, 1.0);
}

// Which way each run goes: outlines (filled, and edged for a simulated bold) or a soft font.
TEST_F(Kodo5eTextPaths, RunsTheFontsCannotShapeBecomeOutlines) {
  // A face the catalog holds without its bold: asked for bold, the engine simulates it.
  const std::filesystem::path catalogFile = platform::gdi::FontCatalogPath();
  platform::gdi::ReloadFontCatalog();
  (void)platform::gdi::CatalogFaces();
  std::ifstream catalogIn(catalogFile, std::ios::binary);
  std::string catalog((std::istreambuf_iterator<char>(catalogIn)), std::istreambuf_iterator<char>());
  catalogIn.close();
  const std::size_t section = catalog.find("[Fonts]");
  ASSERT_NE(section, std::string::npos);
  catalog.insert(catalog.find('\n', section) + 1, std::string("Plain Sans=") + kArialFile + "\r\n");
  std::ofstream(catalogFile, std::ios::binary | std::ios::trunc) << catalog;
  platform::gdi::ReloadFontCatalog();

  pcl::PclDevmode scaled = Letter();
  scaled.scalePercent = 80;
  pcl::PclDevmode scaledTwoUp = scaled;
  scaledTwoUp.pagesPerSheet = 2;
  pcl::PclDevmode bitmapsTwoUp = Letter();
  bitmapsTwoUp.noDeviceFonts = 2;
  bitmapsTwoUp.pagesPerSheet = 2;
  pcl::PclDevmode banded = Letter();
  banded.banding = 1;
  const struct Case {
    const char* what;
    pcl::PclDevmode devmode;
    LOGFONTW font;
    bool outlines, edged;
  } cases[] = {
      {"stretched", Letter(), Face(u"Arial", kEm), true, false},
      {"narrowed", Letter(), Face(u"Arial", kEm / 4), true, false},
      {"plain", Letter(), Face(u"Arial"), false, false},
      {"simulated bold", Letter(), Face(u"Plain Sans", 0, 700), true, true},
      {"real bold", Letter(), Face(u"Arial", 0, 700), false, false},
      {"simulated italic", Letter(), Face(u"Plain Sans", 0, 400, 1), true, false},
      {"scaled to 80 %", scaled, Face(u"Arial"), true, false},
      // Two pages a sheet scale the page, not the job's percentage: the printer scales the font.
      {"scaled two up", scaledTwoUp, Face(u"Arial"), false, false},
      // Glyph bitmaps do not shrink with a page scaled onto the sheet: outlines instead.
      {"bitmap fonts two up", bitmapsTwoUp, Face(u"Arial"), true, false},
      // A banded page fills no paths: the run falls back to the soft font.
      {"stretched on a banded page", banded, Face(u"Arial", kEm), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = PrintRun(c.devmode, c.font, u"Hi H");
    const std::string listing = Joined(lines);
    if (c.outlines) {
      EXPECT_EQ(CountStarting(lines, "ESC )s"), 0u) << listing;
      EXPECT_EQ(TextLines(lines), 0u) << listing;
      // "H", "i" and "H" filled by the winding rule; the space has no outline.
      EXPECT_EQ(CountStarting(lines, "FP 1"), 3u) << listing;
      EXPECT_EQ(CountStarting(lines, "EP"), c.edged ? 3u : 0u) << listing;
      if (c.edged) EXPECT_EQ(CountStarting(lines, "PW 0.104"), 1u) << listing;
    } else {
      EXPECT_EQ(CountStarting(lines, "FP 1"), 0u) << listing;
      EXPECT_EQ(CountStarting(lines, "ESC )s"), 1u) << listing;
      EXPECT_EQ(TextLines(lines), 3u) << listing;
    }
  }
}

}  // namespace
