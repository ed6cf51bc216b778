// IFIMETRICS of a TrueType or OpenType face from its own tables (OS/2, hhea, head, post, cmap),
// the names after the fixed part.
#include <cmath>
#include <cstring>

#include "font_face.h"
#include "platform/text.h"

namespace platform::gdi {
namespace {

// Turns the parsed tables of a face into one byte block: an IFIMETRICS followed by four
// zero-terminated UTF-16 names. BuildIfiMetrics does the assembly, while the helpers before it
// derive pitch, family, character set and character ranges. The structure is filled as a local and
// copied to the front of the block last. Names are found by byte offsets from the block's start,
// so the block can be moved or copied. A face without an OS/2 table gets substitute values from
// head and hhea.
bool IsFixedPitch(const sfnt::FaceTables& t) {
  return t.post.isFixedPitch != 0 || (t.os2 && t.os2->panose[0] == 2 && t.os2->panose[3] == 9);
}

BYTE PitchAndFamily(const sfnt::FaceTables& t) {
  const bool fixed = IsFixedPitch(t);
  BYTE family = FF_SWISS;
  if (fixed) {
    family = FF_MODERN;
  } else if (t.os2) {
    const auto& p = t.os2->panose;
    // Among Latin text faces the serif styles 11 to 13 count as swiss and all others as roman, so
    // a face that leaves the style at 0 also becomes roman.
    if (p[0] == 2) family = (p[1] >= 11 && p[1] <= 13) ? FF_SWISS : FF_ROMAN;
    if (p[0] == 3) family = FF_SCRIPT;
    if (p[0] == 4 || p[0] == 5) family = FF_DECORATIVE;
  }
  return BYTE(family | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
}

BYTE CharSet(const sfnt::FaceTables& t) {
  if (t.cmap.symbol) return SYMBOL_CHARSET;
  const uint32_t pages = t.os2 ? t.os2->codePageRange1 : 0;
  // Bit 17 stands for the Shift-JIS code page. A face that covers both Japanese and Latin
  // therefore reports SHIFTJIS_CHARSET.
  if (pages & (1u << 17)) return SHIFTJIS_CHARSET;
  return ANSI_CHARSET;
}

// The first and last byte of the ANSI code page (or of a symbol font's codes) the face maps.
void AnsiRange(const sfnt::FaceTables& t, BYTE& first, BYTE& last) {
  // The range starts reversed so that the first mapped byte sets both ends. If no byte is mapped
  // it stays reversed, which the last line turns into 0, 0.
  first = 0xFF;
  last = 0;
  for (int b = 0; b < 256; ++b) {
    char16_t c = char16_t(b);
    if (!t.cmap.symbol) {
      const std::u16string wide = AnsiToWide(std::string(1, char(b)));
      // A byte that is no complete character by itself, such as the lead byte of a double-byte
      // code page, is left out.
      if (wide.size() != 1 || wide[0] == 0xFFFD) continue;
      c = wide[0];
    }
    if (t.cmap.Glyph(c) == 0) continue;
    first = std::min<BYTE>(first, BYTE(b));
    last = BYTE(b);
  }
  if (first > last) first = last = 0;
}

void UnicodeRange(const sfnt::FaceTables& t, WCHAR& first, WCHAR& last) {
  // Both ends stay 0 when the cmap maps nothing.
  first = last = 0;
  bool any = false;
  for (uint32_t c = 0; c < 0x10000; ++c)
    if (t.cmap.glyphs[c] != 0) {
      if (!any) first = WCHAR(c);
      any = true;
      last = WCHAR(c);
    }
}

}  // namespace

std::vector<BYTE> BuildIfiMetrics(const sfnt::FaceTables& t, const std::u16string& family, const std::u16string& face) {
  const std::u16string style = t.style.empty() ? u"Regular" : t.style;
  const std::u16string unique = t.unique.empty() ? face : t.unique;
  // The order here must match the offsets array below, since both are walked with the same index.
  const std::u16string* names[4] = {&family, &style, &face, &unique};
  std::size_t total = sizeof(IFIMETRICS);
  // Two bytes per unit plus the terminator: "Bold" takes 2 * (4 + 1) = 10 bytes.
  for (const auto* n : names) total += 2 * (n->size() + 1);
  std::vector<BYTE> bytes(total, 0);
  IFIMETRICS ifi{};
  ifi.cjThis = ULONG(total);
  LONG at = sizeof(IFIMETRICS);
  LONG* offsets[4] = {&ifi.dpwszFamilyName, &ifi.dpwszStyleName, &ifi.dpwszFaceName, &ifi.dpwszUniqueName};
  for (int i = 0; i < 4; ++i) {
    *offsets[i] = at;
    std::memcpy(bytes.data() + at, names[i]->c_str(), 2 * (names[i]->size() + 1));
    at += LONG(2 * (names[i]->size() + 1));
  }
  // From 16.16 degrees to tenths of a degree: -12 degrees is stored as -786432 and becomes -120.
  ifi.lItalicAngle = LONG(std::lround(t.post.italicAngle / 65536.0 * 10));
  ifi.jWinCharSet = CharSet(t);
  ifi.jWinPitchAndFamily = PitchAndFamily(t);
  // The same test decides the pitch bits in PitchAndFamily, so flInfo and jWinPitchAndFamily
  // agree.
  const bool fixed = IsFixedPitch(t);
  ifi.flInfo = (t.cff ? FM_INFO_TECH_CFF : FM_INFO_TECH_TRUETYPE) | FM_INFO_ARB_XFORMS | FM_INFO_1BPP |
               FM_INFO_NOT_CONTIGUOUS | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS | FM_INFO_RIGHT_HANDED |
               (fixed ? FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH : 0);
  ifi.fwdUnitsPerEm = FWORD(t.head.unitsPerEm);
  ifi.fwdLowestPPEm = FWORD(t.head.lowestRecPPEM);
  ifi.fwdMacAscender = t.hhea.ascender;
  ifi.fwdMacDescender = t.hhea.descender;
  ifi.fwdMacLineGap = t.hhea.lineGap;
  ifi.fwdMaxCharInc = FWORD(t.hhea.advanceWidthMax);
  ifi.fwdUnderscoreSize = t.post.underlineThickness;
  ifi.fwdUnderscorePosition = t.post.underlinePosition;
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {1, 1};
  ifi.ptlCaret = {t.hhea.caretSlopeRun, t.hhea.caretSlopeRise};
  // Font units grow upward, so the top of the box is yMax and the bottom yMin.
  ifi.rclFontBox = {t.head.xMin, t.head.yMax, t.head.xMax, t.head.yMin};
  if (t.os2) {
    const sfnt::Os2& o = *t.os2;
    ifi.usWinWeight = USHORT(o.usWeightClass);
    ifi.fsSelection = USHORT(o.fsSelection & 0x7F);
    ifi.fsType = o.fsType;
    ifi.fwdWinAscender = FWORD(o.winAscent);
    ifi.fwdWinDescender = FWORD(o.winDescent);
    ifi.fwdTypoAscender = o.typoAscender;
    ifi.fwdTypoDescender = o.typoDescender;
    ifi.fwdTypoLineGap = o.typoLineGap;
    ifi.fwdAveCharWidth = o.xAvgCharWidth;
    ifi.fwdCapHeight = o.capHeight;
    ifi.fwdXHeight = o.xHeight;
    ifi.fwdSubscriptXSize = o.subscript[0];
    ifi.fwdSubscriptYSize = o.subscript[1];
    ifi.fwdSubscriptXOffset = o.subscript[2];
    ifi.fwdSubscriptYOffset = o.subscript[3];
    ifi.fwdSuperscriptXSize = o.superscript[0];
    ifi.fwdSuperscriptYSize = o.superscript[1];
    ifi.fwdSuperscriptXOffset = o.superscript[2];
    ifi.fwdSuperscriptYOffset = o.superscript[3];
    ifi.fwdStrikeoutSize = o.yStrikeoutSize;
    ifi.fwdStrikeoutPosition = o.yStrikeoutPosition;
    std::memcpy(ifi.achVendId, o.vendor.data(), 4);
    std::memcpy(&ifi.panose, o.panose.data(), 10);
    ifi.wcDefaultChar = o.defaultChar;
    ifi.wcBreakChar = o.breakChar;
  } else {
    // Bit 0 of macStyle means bold and bit 1 italic.
    ifi.usWinWeight = (t.head.macStyle & 1) ? 700 : 400;
    ifi.fsSelection = USHORT(((t.head.macStyle & 1) ? FM_SEL_BOLD : 0) | ((t.head.macStyle & 2) ? FM_SEL_ITALIC : 0));
    ifi.fwdWinAscender = t.hhea.ascender;
    // hhea measures the descender as a negative height, the Windows cell as a positive depth: -300
    // becomes 300.
    ifi.fwdWinDescender = FWORD(-t.hhea.descender);
    ifi.fwdTypoAscender = t.hhea.ascender;
    ifi.fwdTypoDescender = t.hhea.descender;
    ifi.fwdTypoLineGap = t.hhea.lineGap;
    ifi.fwdAveCharWidth = FWORD(t.head.unitsPerEm / 2);
    ifi.wcBreakChar = 32;
  }
  // A character beyond 0xFF does not fit the byte fields, so the default falls back to 0 and the
  // break character to the space.
  ifi.chDefaultChar = ifi.wcDefaultChar < 256 ? BYTE(ifi.wcDefaultChar) : 0;
  ifi.chBreakChar = ifi.wcBreakChar < 256 ? BYTE(ifi.wcBreakChar) : 32;
  AnsiRange(t, ifi.chFirstChar, ifi.chLastChar);
  UnicodeRange(t, ifi.wcFirstChar, ifi.wcLastChar);
  std::memcpy(bytes.data(), &ifi, sizeof ifi);
  return bytes;
}

}  // namespace platform::gdi
