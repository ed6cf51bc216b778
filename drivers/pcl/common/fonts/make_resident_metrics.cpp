// Writes the metrics resources of the printer's 78 resident fonts (resident_01.pfm to
// resident_78.pfm, compiled into both PCL drivers) by measuring free fonts that stand for the
// printer's faces with FreeType. Run by hand when a face or a measure changes, and commit what it
// writes; the build only reads the committed files. Needs fonts-urw-base35, fonts-liberation2 and
// fonts-dejavu-core:
//
//   c++ -std=c++20 -O1 make_resident_metrics.cpp $(pkg-config --cflags --libs freetype2) -o /tmp/make_metrics
//   /tmp/make_metrics drivers/pcl/common/fonts
//
// Each file is a printer font metrics file, little-endian: the 117-byte header, a width table for a
// proportional font, the extension block, the extended text metrics, the extent table (proportional
// fonts), the driver information with the font's PCL selection string, then the device and face
// names. Values are in the font's units (its em); positions follow the engine's font records (y up).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The default and break characters are stored relative to the first one: 14 means code 46, the
// full stop, and 0 means code 32, the space.
constexpr int kFirst = 32, kLast = 255, kDefault = 14, kBreak = 0;
// Windows font family values, which occupy the high four bits of the pitch and family byte. Pfm
// adds the proportional flag in the low bits.
constexpr int kRoman = 0x10, kSwiss = 0x20, kModern = 0x30, kScript = 0x40, kDecorative = 0x50;

const std::string kUrw = "/usr/share/fonts/type1/urw-base35/";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// One printer face, the free font measured in its place, and what the PCL selection string needs.
// A value left at 0 in the last members keeps the measured one.
struct Row {
  const char* face;
  std::string file;
  // Also decides how characters are looked up: main treats any set other than 19U as a symbol font
  // and uses its own encoding instead of Unicode.
  const char* symbolSet;
  const char* middle;  // "<spacing>p<style>s<weight>b<typeface>T"
  bool pitch;          // selected by pitch (fixed-pitch faces), else by height
  int family;
  // Values the driver's faces fix (0: measured).
  int em = 0, width = 0, ascent = 0;
  bool noInternalLeading = false;
};

// A Courier advance of 5291 units stays 0.6 em in an em of 8818.
constexpr int kCourierEm = 8818, kCourierWidth = 5291;

// The order of the rows fixes the file numbers, as the first becomes resident_01.pfm. Inserting or
// moving a row gives every later face another file, so a change of order must be matched wherever
// the files are used by number.
std::vector<Row> Rows() {
  auto row = [](const char* face, std::string file, const char* middle, int family, const char* set = "19U") {
    return Row{face, std::move(file), set, middle, false, family};
  };
  // Fixes em and advance for all Courier faces, so their widths do not depend on the rounding of
  // the measured font.
  auto courier = [](const char* face, const char* file, const char* middle) {
    return Row{face, kUrw + file, "19U", middle, true, kModern, kCourierEm, kCourierWidth};
  };
  // With an em of 2048 and an ascent of 1466, ApplyRow makes the descent 582, so the two add up to
  // exactly one em.
  auto arial = [](const char* face, const char* file, const char* middle) {
    return Row{face, kLiberation + file, "19U", middle, false, kSwiss, 2048, 0, 1466, true};
  };
  // Selected by pitch like Courier, but with the em and advance taken from the font.
  auto gothic = [](const char* face, const char* file, const char* middle) {
    return Row{face, kDejaVu + file, "19U", middle, true, kModern};
  };
  // Several faces share one font file and differ only in name and selection string: Courier Bold
  // and Courier-Bold are measured from the same font but carry typeface numbers 4099 and 24579.
  return {
      row("Coronet", kUrw + "Z003-MediumItalic.t1", "1p1s0b4116T", kScript),
      row("Antique Olive", kDejaVu + "DejaVuSans.ttf", "1p0s0b4168T", kSwiss),
      row("Albertus Extra Bold", kDejaVu + "DejaVuSans-Bold.ttf", "1p0s4b4362T", kSwiss),
      row("Albertus Medium", kDejaVu + "DejaVuSans.ttf", "1p0s1b4362T", kSwiss),
      row("Antique Olive Bold", kDejaVu + "DejaVuSans-Bold.ttf", "1p0s3b4168T", kSwiss),
      row("Antique Olive Italic", kDejaVu + "DejaVuSans-Oblique.ttf", "1p1s0b4168T", kSwiss),
      arial("Arial", "LiberationSans-Regular.ttf", "1p0s0b16602T"),
      arial("Arial Bold", "LiberationSans-Bold.ttf", "1p0s3b16602T"),
      arial("Arial Bold Italic", "LiberationSans-BoldItalic.ttf", "1p1s3b16602T"),
      arial("Arial Italic", "LiberationSans-Italic.ttf", "1p1s0b16602T"),
      row("AvantGarde-Book", kUrw + "URWGothic-Book.t1", "1p0s0b24607T", kSwiss),
      row("AvantGarde-BookOblique", kUrw + "URWGothic-BookOblique.t1", "1p1s0b24607T", kSwiss),
      row("AvantGarde-Demi", kUrw + "URWGothic-Demi.t1", "1p0s2b24607T", kSwiss),
      row("AvantGarde-DemiOblique", kUrw + "URWGothic-DemiOblique.t1", "1p1s2b24607T", kSwiss),
      row("Bookman-Demi", kUrw + "URWBookman-Demi.t1", "1p0s2b24623T", kRoman),
      row("Bookman-DemiItalic", kUrw + "URWBookman-DemiItalic.t1", "1p1s2b24623T", kRoman),
      row("Bookman-Light", kUrw + "URWBookman-Light.t1", "1p0s-b24623T", kRoman),
      row("Bookman-LightItalic", kUrw + "URWBookman-LightItalic.t1", "1p1s-b24623T", kRoman),
      row("CG Omega", kDejaVu + "DejaVuSansCondensed.ttf", "1p0s0b4113T", kSwiss),
      row("CG Omega Bold", kDejaVu + "DejaVuSansCondensed-Bold.ttf", "1p0s3b4113T", kSwiss),
      row("CG Omega Bold Italic", kDejaVu + "DejaVuSansCondensed-BoldOblique.ttf", "1p1s3b4113T", kSwiss),
      row("CG Omega Italic", kDejaVu + "DejaVuSansCondensed-Oblique.ttf", "1p1s0b4113T", kSwiss),
      row("CG Times", kLiberation + "LiberationSerif-Regular.ttf", "1p0s0b4101T", kRoman),
      row("CG Times Bold", kLiberation + "LiberationSerif-Bold.ttf", "1p0s3b4101T", kRoman),
      row("CG Times Bold Italic", kLiberation + "LiberationSerif-BoldItalic.ttf", "1p1s3b4101T", kRoman),
      row("CG Times Italic", kLiberation + "LiberationSerif-Italic.ttf", "1p1s0b4101T", kRoman),
      row("Clarendon Condensed Bold", kDejaVu + "DejaVuSerifCondensed-Bold.ttf", "1p4s3b4140T", kRoman),
      courier("Courier", "NimbusMonoPS-Regular.t1", "0p0s0b4099T"),
      courier("Courier Bold", "NimbusMonoPS-Bold.t1", "0p0s3b4099T"),
      courier("Courier Bold Italic", "NimbusMonoPS-BoldItalic.t1", "0p1s3b4099T"),
      courier("Courier Italic", "NimbusMonoPS-Italic.t1", "0p1s0b4099T"),
      courier("Courier-Bold", "NimbusMonoPS-Bold.t1", "0p0s3b24579T"),
      courier("Courier-BoldOblique", "NimbusMonoPS-BoldItalic.t1", "0p1s3b24579T"),
      courier("Courier-Oblique", "NimbusMonoPS-Italic.t1", "0p1s0b24579T"),
      row("Garamond Antiqua", kUrw + "P052-Roman.t1", "1p0s0b4197T", kRoman),
      row("Garamond Halbfett", kUrw + "P052-Bold.t1", "1p0s3b4197T", kRoman),
      row("Garamond Kursiv", kUrw + "P052-Italic.t1", "1p1s0b4197T", kRoman),
      row("Garamond Kursiv Halbfett", kUrw + "P052-BoldItalic.t1", "1p1s3b4197T", kRoman),
      row("Helvetica", kUrw + "NimbusSans-Regular.t1", "1p0s0b24580T", kSwiss),
      row("Helvetica-Bold", kUrw + "NimbusSans-Bold.t1", "1p0s3b24580T", kSwiss),
      row("Helvetica-BoldOblique", kUrw + "NimbusSans-BoldItalic.t1", "1p1s3b24580T", kSwiss),
      row("Helvetica-Narrow", kUrw + "NimbusSansNarrow-Regular.t1", "1p4s0b24580T", kSwiss),
      row("Helvetica-Narrow-Bold", kUrw + "NimbusSansNarrow-Bold.t1", "1p4s3b24580T", kSwiss),
      row("Helvetica-Narrow-BoldOblique", kUrw + "NimbusSansNarrow-BoldOblique.t1", "1p5s3b24580T", kSwiss),
      row("Helvetica-Narrow-Oblique", kUrw + "NimbusSansNarrow-Oblique.t1", "1p5s0b24580T", kSwiss),
      row("Helvetica-Oblique", kUrw + "NimbusSans-Italic.t1", "1p1s0b24580T", kSwiss),
      gothic("Letter Gothic", "DejaVuSansMono.ttf", "0p0s0b4102T"),
      gothic("Letter Gothic Bold", "DejaVuSansMono-Bold.ttf", "0p0s3b4102T"),
      gothic("Letter Gothic Italic", "DejaVuSansMono-Oblique.ttf", "0p1s0b4102T"),
      row("Marigold", kUrw + "Z003-MediumItalic.t1", "1p0s0b4297T", kScript),
      row("NewCenturySchlbk-Bold", kUrw + "C059-Bold.t1", "1p0s3b24703T", kRoman),
      row("NewCenturySchlbk-BoldItalic", kUrw + "C059-BdIta.t1", "1p1s3b24703T", kRoman),
      row("NewCenturySchlbk-Italic", kUrw + "C059-Italic.t1", "1p1s0b24703T", kRoman),
      row("NewCenturySchlbk-Roman", kUrw + "C059-Roman.t1", "1p0s0b24703T", kRoman),
      row("Palatino-Bold", kUrw + "P052-Bold.t1", "1p0s3b24591T", kRoman),
      row("Palatino-BoldItalic", kUrw + "P052-BoldItalic.t1", "1p1s3b24591T", kRoman),
      row("Palatino-Italic", kUrw + "P052-Italic.t1", "1p1s0b24591T", kRoman),
      row("Palatino-Roman", kUrw + "P052-Roman.t1", "1p0s0b24591T", kRoman),
      row("Symbol", kUrw + "StandardSymbolsPS.t1", "1p0s0b16686T", kDecorative, "19M"),
      row("Times New Roman", kLiberation + "LiberationSerif-Regular.ttf", "1p0s0b16901T", kRoman),
      row("Times New Roman Bold", kLiberation + "LiberationSerif-Bold.ttf", "1p0s3b16901T", kRoman),
      row("Times New Roman Bold Italic", kLiberation + "LiberationSerif-BoldItalic.ttf", "1p1s3b16901T", kRoman),
      row("Times New Roman Italic", kLiberation + "LiberationSerif-Italic.ttf", "1p1s0b16901T", kRoman),
      row("Times-Bold", kUrw + "NimbusRoman-Bold.t1", "1p0s3b25093T", kRoman),
      row("Times-BoldItalic", kUrw + "NimbusRoman-BoldItalic.t1", "1p1s3b25093T", kRoman),
      row("Times-Italic", kUrw + "NimbusRoman-Italic.t1", "1p1s0b25093T", kRoman),
      row("Times-Roman", kUrw + "NimbusRoman-Regular.t1", "1p0s0b25093T", kRoman),
      row("Univers Bold", kUrw + "NimbusSans-Bold.t1", "1p0s3b4148T", kSwiss),
      row("Univers Bold Italic", kUrw + "NimbusSans-BoldItalic.t1", "1p1s3b4148T", kSwiss),
      row("Univers Condensed Bold", kUrw + "NimbusSansNarrow-Bold.t1", "1p4s3b4148T", kSwiss),
      row("Univers Condensed Bold Italic", kUrw + "NimbusSansNarrow-BoldOblique.t1", "1p5s3b4148T", kSwiss),
      row("Univers Condensed Medium", kUrw + "NimbusSansNarrow-Regular.t1", "1p4s0b4148T", kSwiss),
      row("Univers Condensed Medium Italic", kUrw + "NimbusSansNarrow-Oblique.t1", "1p5s0b4148T", kSwiss),
      row("Univers Medium", kUrw + "NimbusSans-Regular.t1", "1p0s0b4148T", kSwiss),
      row("Univers Medium Italic", kUrw + "NimbusSans-Italic.t1", "1p1s0b4148T", kSwiss),
      row("Wingdings", kUrw + "D050000L.t1", "1p0s0b31402T", kDecorative, "579L"),
      row("ZapfChancery-MediumItalic", kUrw + "Z003-MediumItalic.t1", "1p1s0b45099T", kScript),
      row("ZapfDingbats", kUrw + "D050000L.t1", "1p0s0b45101T", kDecorative, "14L"),
  };
}

// Unicode of the ANSI (1252) codes 0x80 to 0x9F; 0 where the code page has no character.
constexpr uint16_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Codes outside 0x80 to 0x9F are the same in both encodings. 0x80 gives 0x20AC, while 0x81 gives
// 0, which GlyphOf takes as no character.
uint32_t AnsiToUnicode(int code) { return code >= 0x80 && code < 0xA0 ? kAnsiHigh[code - 0x80] : uint32_t(code); }

// Builds the file in memory, little-endian whatever the host is. Offsets that are not known yet
// are written as 0 and patched once the later parts have been placed.
class Writer {
 public:
  std::size_t Size() const { return bytes_.size(); }
  void U8(int v) { bytes_.push_back(uint8_t(v)); }
  // Negative values are stored in two's complement: -100 becomes the bytes 9C FF. Values outside
  // 16 bits lose their upper part without notice.
  void U16(int v) { U8(v & 0xFF), U8(v >> 8 & 0xFF); }
  void U32(uint32_t v) { U16(int(v & 0xFFFF)), U16(int(v >> 16)); }
  // Adds the terminating zero, since the strings are found by offset alone and carry no length.
  void Text(const std::string& s) {
    for (char c : s) U8(c);
    U8(0);
  }
  void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // Overwrites bytes already written and does not grow the buffer, so the whole field must have
  // been reserved before.
  void Patch16(std::size_t at, int v) { bytes_[at] = uint8_t(v), bytes_[at + 1] = uint8_t(v >> 8); }
  void Patch32(std::size_t at, uint32_t v) { Patch16(at, int(v & 0xFFFF)), Patch16(at + 2, int(v >> 16)); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Font units throughout, relative to em. Both descents are kept as positive distances below the
// baseline, while the underline position keeps its sign.
struct Measure {
  int em = 1000, ascent = 0, descent = 0, capHeight = 0, xHeight = 0, lowerAscent = 0, lowerDescent = 0;
  int underlinePosition = 0, underlineThickness = 0, strikeoutThickness = 0;
  std::vector<int> widths;  // kFirst..kLast
};

// Returns 0 for a character the font lacks, which is FreeType's index of the missing glyph. For
// symbol fonts the code goes unchanged to the charmap that MeasureFont selected.
FT_UInt GlyphOf(FT_Face face, int code, bool symbol) {
  if (symbol) return FT_Get_Char_Index(face, FT_ULong(code));
  const uint32_t unicode = AnsiToUnicode(code);
  return unicode == 0 ? 0 : FT_Get_Char_Index(face, unicode);
}

// The glyph's top and bottom in font units, 0 when the font lacks it.
void Extent(FT_Face face, FT_UInt glyph, int& top, int& bottom) {
  top = bottom = 0;
  // Glyph 0 is skipped because it is usually a visible box, whose size would pass for a real
  // letter height.
  if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) != 0) return;
  top = int(face->glyph->metrics.horiBearingY);
  // With y pointing up, the bottom is the top less the height: a top of 500 and a height of 700
  // give -200, below the baseline.
  bottom = int(face->glyph->metrics.horiBearingY - face->glyph->metrics.height);
}

// Fills m from one font file and reports an unopenable file on stderr. Widths are appended, so m
// must come in with an empty list. The steps depend on one another: the charmap is chosen before
// any glyph is looked up, and missing heights are derived after all letters were measured.
bool MeasureFont(FT_Library library, const Row& row, bool symbol, Measure& m) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, row.file.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "%s: cannot open %s\n", row.face, row.file.c_str());
    return false;
  }
  // Symbol fonts are read through their own encoding. If there is none, Adobe's standard encoding
  // is tried, and if that is missing too, the charmap FreeType chose on opening stays active.
  if (symbol && FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM) != 0)
    FT_Select_Charmap(face, FT_ENCODING_ADOBE_STANDARD);
  m.em = face->units_per_EM;
  // Null for fonts without SFNT tables, such as the Type 1 files. The font's bounding box then
  // stands in for ascent and descent; its yMin is negative below the baseline, hence the change of
  // sign.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr) {
    m.ascent = os2->usWinAscent, m.descent = os2->usWinDescent;
  } else {
    m.ascent = int(face->bbox.yMax), m.descent = int(-face->bbox.yMin);
  }
  int top = 0, bottom = 0;
  Extent(face, GlyphOf(face, 'H', false), top, bottom);
  // The OS/2 table holds cap height and x-height only from version 2 on. Older tables, and fonts
  // without one, use the measured top of H and x.
  m.capHeight = os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0 ? os2->sCapHeight : top;
  Extent(face, GlyphOf(face, 'x', false), top, bottom);
  m.xHeight = os2 != nullptr && os2->version >= 2 && os2->sxHeight > 0 ? os2->sxHeight : top;
  Extent(face, GlyphOf(face, 'd', false), top, bottom);
  m.lowerAscent = top;
  Extent(face, GlyphOf(face, 'p', false), top, bottom);
  m.lowerDescent = -bottom;
  // Cap height comes first because the next two lines build on it. With nothing measured and an
  // ascent of 820, cap height and lowercase ascent become 820 and x-height 410.
  if (m.capHeight == 0) m.capHeight = m.ascent;  // symbol faces have no letters
  if (m.xHeight == 0) m.xHeight = m.capHeight / 2;
  if (m.lowerAscent == 0) m.lowerAscent = m.capHeight;
  if (m.lowerDescent == 0) m.lowerDescent = m.descent;
  m.underlinePosition = face->underline_position;
  m.underlineThickness = face->underline_thickness;
  m.strikeoutThickness = os2 != nullptr && os2->yStrikeoutSize > 0 ? os2->yStrikeoutSize : face->underline_thickness;

  const FT_UInt fallback = GlyphOf(face, kFirst + kDefault, symbol);
  for (int code = kFirst; code <= kLast; ++code) {
    FT_UInt glyph = GlyphOf(face, code, symbol);
    // Codes without a glyph take the width of the full stop, the default character named in the
    // header, so the width matches what that character occupies.
    if (glyph == 0) glyph = fallback;
    // Starts at 0 so that a failed call gives a width of 0 and not a stray value. With
    // FT_LOAD_NO_SCALE the advance is in whole font units.
    FT_Fixed advance = 0;
    FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance);
    m.widths.push_back(int(advance));
  }
  // The OS/2 table belongs to the face, so everything needed from it must have been read by now.
  FT_Done_Face(face);
  return true;
}

// The measures in the row's own em, with the values it fixes.
void ApplyRow(const Row& row, Measure& m) {
  // Skipped when the font already has the wanted em. For Courier, 1000 units become 8818, so k is
  // 8.818 and an advance of 600 turns into 5290.8, rounded to 5291.
  if (row.em != 0 && row.em != m.em) {
    const double k = double(row.em) / m.em;
    for (int* v : {&m.ascent, &m.descent, &m.capHeight, &m.xHeight, &m.lowerAscent, &m.lowerDescent,
                   &m.underlinePosition, &m.underlineThickness, &m.strikeoutThickness})
      *v = int(std::lround(*v * k));
    for (int& w : m.widths) w = int(std::lround(w * k));
    m.em = row.em;
  }
  // Comes after the scaling, so the fixed width is already in the row's em and is not scaled
  // again.
  if (row.width != 0) std::fill(m.widths.begin(), m.widths.end(), row.width);
  // Uses the final em, so it has to stay below the rescaling: 2048 - 1466 = 582 for the Arial
  // faces.
  if (row.ascent != 0) m.ascent = row.ascent, m.descent = m.em - row.ascent;
}

// Takes the one character before the b of the selection string and maps it to a Windows weight:
// 1p0s3b16602T has 3, so 700. A bare minus, as in the Bookman Light rows, gives 300, and 0 falls
// to the default of 400. The string must contain a b.
int WeightOf(const Row& row) {
  const std::string middle = row.middle;
  switch (middle[middle.find('b') - 1]) {
    case '-':
      return 300;
    case '1':
      return 500;
    case '2':
      return 600;
    case '3':
      return 700;
    case '4':
      return 800;
    default:
      return 400;
  }
}

bool Italic(const Row& row) {
  const std::string middle = row.middle;
  // The digit before the s is the PCL style, whose lowest bit means italic. The condensed style 4
  // is upright and 5 is condensed italic.
  const int style = middle[middle.find('s') - 1] - '0';
  return (style & 1) != 0;
}

// Lays the file out from front to back, remembering where each part starts, and patches the
// offsets at the end. All offsets count from the start of the file. A fixed-pitch font gets
// neither the width table nor the extent table. The measures must already have been through
// ApplyRow.
std::vector<uint8_t> Pfm(const Row& row, const Measure& m) {
  const bool fixed = row.pitch;
  const int count = kLast - kFirst + 1;
  int maxWidth = 0;
  long sum = 0, counted = 0;
  for (int i = 0; i < count; ++i) {
    maxWidth = std::max(maxWidth, m.widths[i]);
    // Only codes 32 to 126 enter the average, so accented letters and the substituted widths of
    // empty codes do not distort it.
    if (kFirst + i < 127) sum += m.widths[i], ++counted;
  }
  // In a fixed-pitch font any width will do, so the first one, the space, is used.
  const int average = fixed ? m.widths[0] : int(std::lround(double(sum) / counted));
  // The part of ascent plus descent that exceeds the em: 900 + 250 in an em of 1000 gives 150. It
  // is 0 when the row fixes the ascent, because ApplyRow then made the two add up to the em.
  const int internalLeading = row.ascent != 0 ? 0 : std::max(0, m.ascent + m.descent - m.em);

  Writer w;
  w.U16(0x0100);  // dfVersion
  w.U32(0);       // dfSize, patched
  w.Zeros(60);    // dfCopyright
  w.U16(0x0080);  // dfType: a scalable device font
  w.U16(12);      // dfPoints
  w.U16(600);     // dfVertRes
  w.U16(600);     // dfHorizRes
  w.U16(m.ascent);
  w.U16(internalLeading);
  w.U16(0);  // dfExternalLeading
  w.U8(Italic(row) ? 1 : 0);
  w.U8(0);  // dfUnderline
  w.U8(0);  // dfStrikeOut
  w.U16(WeightOf(row));
  // 2 is the Windows symbol character set. It goes by the face name, so the other decorative faces
  // are written with 0.
  w.U8(std::string(row.face) == "Symbol" ? 2 : 0);  // dfCharSet
  // A width of 0 tells readers that the widths vary and that a width table follows the header.
  w.U16(fixed ? maxWidth : 0);                      // dfPixWidth
  w.U16(0);                                         // dfPixHeight: scalable
  // Despite the usual name of this bit, a set low bit means variable pitch, so it is added for
  // proportional fonts.
  w.U8(row.family | (fixed ? 0 : 1));
  w.U16(average);
  w.U16(maxWidth);
  w.U8(kFirst), w.U8(kLast), w.U8(kDefault), w.U8(kBreak);
  w.U16(0);  // dfWidthBytes
  const std::size_t deviceField = w.Size();
  w.U32(0);  // dfDevice, patched
  const std::size_t faceField = w.Size();
  w.U32(0);  // dfFace, patched
  w.U32(0);  // dfBitsPointer
  w.U32(0);  // dfBitsOffset
  // 224 widths and a closing zero word, 450 bytes. The extension block therefore starts at 117 +
  // 450 = 567 in a proportional font and directly at 117 in a fixed one.
  if (!fixed) {
    for (int width : m.widths) w.U16(width);
    w.U16(0);
  }
  const std::size_t extension = w.Size();
  // The block's own size: this word and seven four-byte fields, 2 + 28 = 30. The fields that are
  // not patched below stay 0, which means the table is not there.
  w.U16(30);                             // dfSizeFields
  for (int i = 0; i < 7; ++i) w.U32(0);  // offsets, patched; reserved word
  const std::size_t etm = w.Size();
  // 26 words make 52 bytes, the value of the first entry, so adding or dropping one means changing
  // both numbers. 240 twips are 12 points, matching the header. The subscript offset is negative,
  // below the baseline.
  const int etmFields[26] = {52,
                             240,  // etmPointSize, twips
                             0,
                             m.em,
                             3,
                             1000,
                             m.em,
                             m.capHeight,
                             m.xHeight,
                             m.lowerAscent,
                             m.lowerDescent,
                             0,  // etmSlant
                             m.capHeight / 2,
                             -m.xHeight / 3,
                             m.em * 2 / 3,
                             m.em * 2 / 3,
                             m.underlinePosition,
                             m.underlineThickness,
                             0,
                             0,
                             0,
                             0,
                             m.lowerAscent / 2,
                             m.strikeoutThickness,
                             0,
                             0};  // no kerning pairs or tracks
  for (int v : etmFields) w.U16(v);
  // Stays 0 for fixed-pitch fonts, so the patch below records that there is no extent table.
  std::size_t extent = 0;
  if (!fixed) {
    extent = w.Size();
    // The same widths as in the width table, this time without a closing zero.
    for (int width : m.widths) w.U16(width);
  }
  const std::size_t driverInfo = w.Size();
  // 24 is the size of this block: two words, a reserved field, the offset of the selection string
  // and 12 zero bytes.
  w.U16(24), w.U16(1), w.U32(0);
  const std::size_t escapeField = w.Size();
  w.U32(0);
  w.Zeros(12);
  const std::size_t device = w.Size();
  w.Text("PCL");
  const std::size_t faceName = w.Size();
  w.Text(row.face);
  const std::size_t escape = w.Size();
  // Symbol set first, then the typeface attributes, then the size with a placeholder for its
  // number. Arial Bold gives (19U, (s1p0s3b16602T and (s#HEIGHTV, each after an escape character.
  // Fixed fonts end in #PITCH and H, because PCL selects them by characters per inch.
  w.Text(std::string("\x1B(") + row.symbolSet + "\x1B(s" + row.middle + (fixed ? "\x1B(s#PITCHH" : "\x1B(s#HEIGHTV"));

  // Only possible now that the last string is written: the total size goes behind the version
  // word, and the strings' positions into the fields noted on the way.
  w.Patch32(2, uint32_t(w.Size()));
  w.Patch32(deviceField, uint32_t(device));
  w.Patch32(faceField, uint32_t(faceName));
  // Field positions within the extension block: 2 is the extended text metrics, 6 the extent table
  // and 22 the driver information.
  w.Patch32(extension + 2, uint32_t(etm));
  w.Patch32(extension + 6, uint32_t(extent));
  w.Patch32(extension + 22, uint32_t(driverInfo));
  w.Patch32(escapeField, uint32_t(escape));
  return w.Bytes();
}

}  // namespace

// Runs each row through MeasureFont, ApplyRow and Pfm and writes one file per row. It stops at the
// first failure with status 1, leaving the files of earlier rows in place; a wrong argument count
// gives 2.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 1;
  const std::vector<Row> rows = Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const bool symbol = std::string(row.symbolSet) != "19U";
    // A new one for each row, because the widths are appended and would otherwise run on from the
    // font before.
    Measure m;
    if (!MeasureFont(library, row, symbol, m)) return 1;
    ApplyRow(row, m);
    const std::vector<uint8_t> bytes = Pfm(row, m);
    char name[40];
    // Numbers start at 1 and have two digits, so the first row gives /resident_01.pfm, with the
    // slash joining it to the folder argument.
    std::snprintf(name, sizeof name, "/resident_%02zu.pfm", i + 1);
    // Binary mode keeps bytes of value 10 from being changed on platforms that translate line
    // ends. The folder must exist, as it is not created here.
    std::ofstream out(std::string(argv[1]) + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Catches a file that could not be opened too, since writing to such a stream leaves it
    // failed.
    if (!out) return 1;
  }
  FT_Done_FreeType(library);
  std::printf("%zu metrics files written\n", rows.size());
  return 0;
}
