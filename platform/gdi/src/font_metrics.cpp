// Text metrics (of TrueType and device fonts), outline metrics and font data (of TrueType fonts) of
// a realized font, in device pixels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "font_realize.h"
#include "platformgdi/text_metrics.h"

namespace platform::gdi {
namespace {

// Answers metric and font data queries on a realized font, mostly by scaling the design units of
// its IFIMETRICS to pixels. Px does the scaling: 500 units at 1000 per em and 20 pixels give 10,
// and callers pass the stretch for horizontal values, so 1.5 gives 15. FontTextMetrics serves file
// and driver fonts alike and also fills the embedded part of FontOutlineMetrics. That function and
// FontData need a loaded face and report failure without one.
LONG Px(double units, const Realization& r, double stretch = 1) {
  const double em = r.face ? r.face->tables.head.unitsPerEm : std::max<int>(1, r.deviceIfi->fwdUnitsPerEm);
  return LONG(std::lround(units * r.emPixels / em * stretch));
}

std::u16string NameAt(const IFIMETRICS* ifi, LONG offset) {
  // Reads up to a zero unit, which BuildIfiMetrics writes after each name. Driver records are not
  // read this way, since nothing here bounds the read.
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset);
}

}  // namespace

bool FontTextMetrics(FONTOBJ* pfo, const LOGFONTW& lf, TEXTMETRICW& tm) {
  Realization* r = RealizationOf(pfo);
  if (!r || !(r->face || r->deviceIfi)) return false;
  const IFIMETRICS& ifi = *FONTOBJ_pifi(pfo);
  tm = {};
  tm.tmAscent = r->Ascent();
  tm.tmDescent = r->Descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the cell beyond the em: a height of 24 with a 20 pixel em gives 4.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - LONG(std::lround(r->emPixels)));
  if (r->face) {
    const auto& hhea = r->face->tables.hhea;
    const int winCell = ifi.fwdWinAscender + ifi.fwdWinDescender;
    // The hhea line height beyond the Windows cell. With 900, -300 and a gap of 150 against a cell
    // of 1200, 150 units remain, or 3 pixels at 20 per 1000. A cell taller than the hhea line
    // gives 0.
    tm.tmExternalLeading = std::max<LONG>(0, Px(hhea.ascender - hhea.descender + hhea.lineGap - winCell, *r));
  } else {
    tm.tmExternalLeading = std::max<LONG>(0, Px(ifi.fwdMacLineGap, *r));
  }
  tm.tmAveCharWidth = Px(ifi.fwdAveCharWidth, *r, r->stretch);
  tm.tmMaxCharWidth = Px(ifi.fwdMaxCharInc, *r, r->stretch);
  // A simulated bold comes from a lighter file, whose own weight would be wrong here.
  tm.tmWeight = (pfo->flFontType & FO_SIM_BOLD) ? 700 : ifi.usWinWeight;
  tm.tmDigitizedAspectX = pfo->sizLogResPpi.cx;
  tm.tmDigitizedAspectY = pfo->sizLogResPpi.cy;
  tm.tmFirstChar = ifi.wcFirstChar;
  tm.tmLastChar = ifi.wcLastChar;
  tm.tmDefaultChar = ifi.wcDefaultChar;
  tm.tmBreakChar = ifi.wcBreakChar;
  tm.tmItalic = (lf.lfItalic || (ifi.fsSelection & FM_SEL_ITALIC)) ? 255 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 255 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 255 : 0;
  const bool fixed = r->FixedPitch();
  const BYTE technology =
      r->face ? TMPF_VECTOR | TMPF_TRUETYPE : TMPF_DEVICE | ((ifi.flInfo & FM_INFO_TECH_BITMAP) ? 0 : TMPF_VECTOR);
  // Despite its name, TMPF_FIXED_PITCH is set for variable pitch fonts, as Windows defines it.
  // Only the family is taken from the high half of the IFIMETRICS byte.
  tm.tmPitchAndFamily = BYTE((ifi.jWinPitchAndFamily & 0xF0) | (fixed ? 0 : TMPF_FIXED_PITCH) | technology);
  tm.tmCharSet = ifi.jWinCharSet;
  return true;
}

UINT FontOutlineMetrics(FONTOBJ* pfo, const LOGFONTW& lf, UINT size, OUTLINETEXTMETRICW* otm) {
  Realization* r = RealizationOf(pfo);
  if (!r || !r->face) return 0;
  const IFIMETRICS& ifi = *r->face->Ifi();
  const std::u16string family = NameAt(&ifi, ifi.dpwszFamilyName), face = NameAt(&ifi, ifi.dpwszFaceName),
                       style = NameAt(&ifi, ifi.dpwszStyleName), full = NameAt(&ifi, ifi.dpwszUniqueName);
  // The order differs from that of the names in the IFIMETRICS and must match the pointers array
  // below.
  const std::u16string* names[4] = {&family, &face, &style, &full};
  std::size_t total = sizeof(OUTLINETEXTMETRICW);
  for (const auto* n : names) total += 2 * (n->size() + 1);
  // Without a buffer the caller learns the full size, names included. A buffer smaller than the
  // fixed part gets nothing, and one in between gets the names cut off where it ends.
  if (otm == nullptr) return UINT(total);
  if (size < sizeof(OUTLINETEXTMETRICW)) return 0;
  std::vector<BYTE> bytes(total, 0);
  OUTLINETEXTMETRICW o{};
  o.otmSize = UINT(total);
  FontTextMetrics(pfo, lf, o.otmTextMetrics);
  std::memcpy(&o.otmPanoseNumber, &ifi.panose, sizeof(PANOSE));
  o.otmfsSelection = ifi.fsSelection;
  o.otmfsType = ifi.fsType;
  o.otmsCharSlopeRise = ifi.ptlCaret.y;
  o.otmsCharSlopeRun = ifi.ptlCaret.x;
  o.otmItalicAngle = ifi.lItalicAngle;
  o.otmEMSquare = UINT(ifi.fwdUnitsPerEm);
  o.otmAscent = Px(ifi.fwdTypoAscender, *r);
  o.otmDescent = Px(ifi.fwdTypoDescender, *r);
  // The field is unsigned, so a negative gap would turn into a huge number; the other fields
  // clamped at 0 need it for the same reason.
  o.otmLineGap = UINT(std::max<LONG>(0, Px(ifi.fwdTypoLineGap, *r)));
  o.otmsCapEmHeight = UINT(std::max<LONG>(0, Px(ifi.fwdCapHeight, *r)));
  o.otmsXHeight = UINT(std::max<LONG>(0, Px(ifi.fwdXHeight, *r)));
  o.otmrcFontBox = {Px(ifi.rclFontBox.left, *r, r->stretch), Px(ifi.rclFontBox.top, *r),
                    Px(ifi.rclFontBox.right, *r, r->stretch), Px(ifi.rclFontBox.bottom, *r)};
  o.otmMacAscent = Px(ifi.fwdMacAscender, *r);
  o.otmMacDescent = Px(ifi.fwdMacDescender, *r);
  o.otmMacLineGap = UINT(std::max<LONG>(0, Px(ifi.fwdMacLineGap, *r)));
  o.otmusMinimumPPEM = UINT(ifi.fwdLowestPPEm);
  o.otmptSubscriptSize = {Px(ifi.fwdSubscriptXSize, *r, r->stretch), Px(ifi.fwdSubscriptYSize, *r)};
  o.otmptSubscriptOffset = {Px(ifi.fwdSubscriptXOffset, *r, r->stretch), Px(ifi.fwdSubscriptYOffset, *r)};
  o.otmptSuperscriptSize = {Px(ifi.fwdSuperscriptXSize, *r, r->stretch), Px(ifi.fwdSuperscriptYSize, *r)};
  o.otmptSuperscriptOffset = {Px(ifi.fwdSuperscriptXOffset, *r, r->stretch), Px(ifi.fwdSuperscriptYOffset, *r)};
  // At least one pixel, so the line does not vanish at small sizes: 50 units at 1000 per em and 8
  // pixels would round to 0.
  o.otmsStrikeoutSize = UINT(std::max<LONG>(1, Px(ifi.fwdStrikeoutSize, *r)));
  o.otmsStrikeoutPosition = Px(ifi.fwdStrikeoutPosition, *r);
  o.otmsUnderscoreSize = std::max<LONG>(1, Px(ifi.fwdUnderscoreSize, *r));
  o.otmsUnderscorePosition = Px(ifi.fwdUnderscorePosition, *r);
  std::size_t at = sizeof(OUTLINETEXTMETRICW);
  // These fields receive byte offsets from the start of the structure, not addresses, so they hold
  // wherever the caller's buffer lies.
  LPSTR* pointers[4] = {&o.otmpFamilyName, &o.otmpFaceName, &o.otmpStyleName, &o.otmpFullName};
  for (int i = 0; i < 4; ++i) {
    *pointers[i] = reinterpret_cast<LPSTR>(at);
    std::memcpy(bytes.data() + at, names[i]->c_str(), 2 * (names[i]->size() + 1));
    at += 2 * (names[i]->size() + 1);
  }
  std::memcpy(bytes.data(), &o, sizeof o);
  const std::size_t filled = std::min<std::size_t>(size, total);
  std::memcpy(otm, bytes.data(), filled);
  return UINT(filled);
}

DWORD FontData(FONTOBJ* pfo, DWORD table, DWORD offset, PVOID buffer, DWORD size) {
  Realization* r = RealizationOf(pfo);
  if (!r || !r->face) return GDI_ERROR;
  const sfnt::Bytes file = r->face->Bytes();
  sfnt::Bytes data;
  if (table == 0) {
    // Table 0 means the font itself, from this face's table directory to the end of the file.
    data = file.subspan(r->face->tables.directory.offset);
  } else {
    // The caller's DWORD has the tag's first letter in its lowest byte, the directory search wants
    // it in the highest: "head" arrives as 0x64616568 and becomes 0x68656164.
    const uint32_t tag = (table & 0xFF) << 24 | (table >> 8 & 0xFF) << 16 | (table >> 16 & 0xFF) << 8 | table >> 24;
    const auto found = r->face->tables.directory.Find(file, tag);
    if (!found) return GDI_ERROR;
    data = *found;
  }
  // An offset equal to the size is accepted and leaves 0 bytes.
  if (offset > data.size()) return GDI_ERROR;
  const std::size_t available = data.size() - offset;
  // A size query counts from the offset: a table of 100 bytes asked at 40 answers 60.
  if (buffer == nullptr || size == 0) return DWORD(available);
  const std::size_t n = std::min<std::size_t>(size, available);
  std::memcpy(buffer, data.data() + offset, n);
  return DWORD(n);
}

}  // namespace platform::gdi
