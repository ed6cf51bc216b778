// The engine's queries of the resident fonts.
#include "pclcommon/resident_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "pclcommon/capabilities.h"

namespace pcl {
namespace {

constexpr LONG kNameOffset = 192;  // the face name; an empty name stands just before it
constexpr FLONG kFontInfo =
    FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS | FM_INFO_TECH_OUTLINE_NOT_TRUETYPE;
constexpr BYTE kRomanFamily = 0x10, kSwissFamily = 0x20;

// The rows of a context's table that answer the engine, or null when row 1 is not loaded.
PclPdev* FontContext(DHPDEV handle, ULONG iFace, int32_t count) {
  PclPdev* pdev = CheckedPdev(handle);
  // Faces count from 1, so a usable table needs at least that row loaded, whichever face is asked
  // for.
  if (pdev == nullptr || pdev->fontTable == nullptr || pdev->fontCount < 1 || pdev->fontTable[1].metrics == nullptr)
    return nullptr;
  // The caller's count and the table's own size both bound the face. With a count of 0 every face
  // is refused.
  if (iFace < 1 || iFace > ULONG(std::min(count, pdev->fontCount))) return nullptr;
  if (pdev->fontTable[iFace].metrics == nullptr) return nullptr;
  return pdev;
}

// The fonts the tree and data queries count: the resident ones in force, with the watermark's.
int32_t LoadedCount(const PclPdev& pdev) { return int32_t(ReportedFontCount(pdev.devmode, pdev.residentFontCount, 0)); }

bool Metrics(const PclPdev& pdev, ULONG iFace, FontMetrics& metrics) {
  const ResidentFont& row = pdev.fontTable[iFace];
  return ReadFontMetrics({row.metrics, row.metricsSize}, metrics);
}

// Gives 0 unless the byte converts to exactly one WCHAR.
WCHAR ToWide(BYTE code) {
  WCHAR wide = 0;
  ULONG bytes = 0;
  char narrow = char(code);
  EngMultiByteToUnicodeN(&wide, sizeof wide, &bytes, &narrow, 1);
  return bytes == sizeof wide ? wide : 0;
}

// Builds the engine's description of a font in the row's own block: the structure first, then the
// wide face name at kNameOffset. row.widths must be rebuilt beforehand, since the average width
// may be taken from it.
void FillIfi(ResidentFont& row, const FontMetrics& m) {
  const std::size_t faceLength = m.faceName.size();
  // The block must hold this many bytes. For a 7-character face name 224 are cleared, of which
  // cjThis reports 208: 192 up to the name, 14 for the name and 2 for its terminator.
  std::memset(row.ifiMetrics, 0, 2 * faceLength + 210);
  IFIMETRICS ifi{};
  ifi.cjThis = ULONG(2 * faceLength + 194);
  ifi.dpwszFamilyName = ifi.dpwszFaceName = kNameOffset;
  ifi.dpwszStyleName = ifi.dpwszUniqueName = kNameOffset - 2;
  ifi.jWinCharSet = m.dfCharSet == 200 ? 0 : m.dfCharSet;
  const bool fixed = (m.dfPitchAndFamily & 0x0F) == 0;
  ifi.jWinPitchAndFamily = BYTE((m.dfPitchAndFamily & 0xF0) | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
  // A weight of 0 or above 1000 is replaced by 400, the normal weight.
  ifi.usWinWeight = m.dfWeight == 0 || m.dfWeight > 1000 ? 400 : m.dfWeight;
  ifi.flInfo = kFontInfo;
  if (m.dfPixHeight != 0) ifi.flInfo |= FM_INFO_TECH_BITMAP;
  if (fixed) ifi.flInfo |= FM_INFO_CONSTANT_WIDTH | FM_INFO_OPTICALLY_FIXED_PITCH;
  if (m.dfItalic) ifi.fsSelection |= FM_SEL_ITALIC;
  if (m.dfUnderline) ifi.fsSelection |= FM_SEL_UNDERSCORE;
  if (m.dfStrikeOut) ifi.fsSelection |= FM_SEL_STRIKEOUT;
  if (m.dfWeight > 400) ifi.fsSelection |= FM_SEL_BOLD;
  ifi.fsType = 2;
  const ExtTextMetrics& etm = m.etm;
  ifi.fwdUnitsPerEm = etm.etmMasterUnits;
  ifi.fwdLowestPPEm = etm.etmMinScale;
  const FWORD ascender = m.dfAscent;
  // Ascender and descender together span the em plus the internal leading. With an em of 1000, an
  // ascent of 900 and a leading of 150 the descender is 250.
  const FWORD descender = FWORD(m.dfInternalLeading + etm.etmMasterUnits - m.dfAscent);
  ifi.fwdWinAscender = ifi.fwdMacAscender = ifi.fwdTypoAscender = ascender;
  ifi.fwdWinDescender = descender;
  // The Win descender is a positive distance, while the Mac and Typo ones are coordinates below
  // the baseline and so negative.
  ifi.fwdMacDescender = ifi.fwdTypoDescender = FWORD(-descender);
  ifi.fwdMacLineGap = ifi.fwdTypoLineGap = std::max<FWORD>(0, m.dfExternalLeading);
  ifi.fwdAveCharWidth = FWORD(m.dfAvgWidth);
  // Without a stated average, the mean over first to last character stands in, rounded to the
  // nearest unit.
  if (ifi.fwdAveCharWidth == 0) {
    long sum = 0;
    for (int c = m.dfFirstChar; c <= m.dfLastChar; ++c) sum += row.widths[c];
    ifi.fwdAveCharWidth = FWORD(std::lround(double(sum) / (m.dfLastChar - m.dfFirstChar + 1)));
  }
  // The maximum is never reported below the average just settled.
  ifi.fwdMaxCharInc = std::max(FWORD(m.dfMaxWidth), ifi.fwdAveCharWidth);
  ifi.fwdCapHeight = etm.etmCapHeight;
  ifi.fwdXHeight = etm.etmXHeight;
  ifi.fwdSubscriptYSize = etm.etmSubScriptSize;
  ifi.fwdSubscriptYOffset = etm.etmSubScript;
  ifi.fwdSuperscriptYSize = etm.etmSuperScriptSize;
  ifi.fwdSuperscriptYOffset = etm.etmSuperScript;
  ifi.fwdUnderscoreSize = etm.etmUnderlineWidth;
  ifi.fwdUnderscorePosition = etm.etmUnderlineOffset;
  ifi.fwdStrikeoutSize = etm.etmStrikeOutWidth;
  ifi.fwdStrikeoutPosition = FWORD(etm.etmLowerCaseAscent / 2);
  ifi.chFirstChar = m.dfFirstChar;
  ifi.chLastChar = m.dfLastChar;
  // The metrics store the default and break characters relative to the first one: with a first
  // character of 32, a stored 14 means code 46.
  ifi.chDefaultChar = BYTE(m.dfDefaultChar + m.dfFirstChar);
  ifi.chBreakChar = BYTE(m.dfBreakChar + m.dfFirstChar);
  ifi.wcDefaultChar = ToWide(ifi.chDefaultChar);
  ifi.wcBreakChar = ToWide(ifi.chBreakChar);
  // Starting at the highest value lets the minimum work; wcLastChar starts at 0 from the
  // initialiser. The range is taken over all 256 byte codes, not just first to last character.
  ifi.wcFirstChar = 0xFFFF;
  for (int c = 0; c < 256; ++c) {
    const WCHAR wide = ToWide(BYTE(c));
    ifi.wcFirstChar = std::min(ifi.wcFirstChar, wide);
    ifi.wcLastChar = std::max(ifi.wcLastChar, wide);
  }
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {m.dfHorizRes, m.dfVertRes};
  ifi.ptlCaret = {0, 1};
  // FillDeviceMetrics gets the internal leading back from this box as its height less the em, so
  // top and bottom must stay in step with the descender formula.
  ifi.rclFontBox = {0, ascender, ifi.fwdMaxCharInc, -descender};
  std::memcpy(ifi.achVendId, "Unkn", 4);
  ifi.cKerningPairs = etm.etmKernPairs;
  ifi.panose.bSerifStyle = (m.dfPitchAndFamily & kSwissFamily) != 0 ? 11 : 0;
  // Weight 400 becomes 5 and weight 700 becomes 8.
  ifi.panose.bWeight = BYTE(ifi.usWinWeight / 100 + 1);
  ifi.panose.bProportion = fixed ? 9 : 0;
  std::memcpy(row.ifiMetrics, &ifi, sizeof ifi);
  // The face name from the ANSI code page, NUL-terminated by the zeroed block.
  std::string narrow(m.faceName);
  ULONG bytes = 0;
  // The output limit leaves the last two zeroed bytes alone, which end the name. The name must
  // follow the structure copy, since its offset is counted from the start of the block.
  EngMultiByteToUnicodeN(reinterpret_cast<LPWSTR>(row.ifiMetrics + kNameOffset), ULONG(2 * faceLength), &bytes,
                         narrow.data(), ULONG(narrow.size()));
}

// A 28.4 value rounded to whole pixels.
FIX RoundFix(long long v) { return FIX((v + 8) & ~15LL); }

// MulDiv: a × b / c rounded half away from zero.
LONG MulDiv(long long a, long long b, long long c) {
  if (c == 0) return -1;
  const long long product = a * b;
  const long long half = (c < 0 ? -c : c) / 2;
  return LONG((product < 0) != (c < 0) ? (product - half) / c : (product + half) / c);
}

// The font transform (notional to device pixels) applied to vectors.
class FontTransform {
 public:
  explicit FontTransform(const XFORML& m) : m_(m) {}
  // The vector in 28.4 device units.
  POINTFIX Fix(double x, double y) const {
    return {FIX(std::lround((x * m_.eM11 + y * m_.eM21) * 16)), FIX(std::lround((x * m_.eM12 + y * m_.eM22) * 16))};
  }
  // The vector's length in 28.4.
  long long Length(double x, double y) const {
    // The length is taken from components already rounded to 28.4 and is never negative, so
    // callers that need a sign must put it back.
    const POINTFIX v = Fix(x, y);
    return std::llround(std::hypot(double(v.x), double(v.y)));
  }
  POINTL Whole(double x, double y) const {
    return {LONG(std::lround(x * m_.eM11 + y * m_.eM21)), LONG(std::lround(x * m_.eM12 + y * m_.eM22))};
  }
  POINTE Unit(double x, double y) const {
    const double tx = x * m_.eM11 + y * m_.eM21, ty = x * m_.eM12 + y * m_.eM22;
    const double length = std::hypot(tx, ty);
    // A vector that the transform collapses to nothing gives a zero vector instead of a division
    // by zero.
    return length == 0 ? POINTE{0, 0} : POINTE{FLOATL(tx / length), FLOATL(ty / length)};
  }

 private:
  XFORML m_;
};

// The glyph code indexes the width table directly, so the caller must have checked its range. The
// ink is taken to fill the whole advance width and the height of the font box.
void FillGlyphData(const ResidentFont& row, const IFIMETRICS& ifi, const FontTransform& t, HGLYPH glyph,
                   GLYPHDATA& data) {
  const long long w = row.widths[glyph];
  data = GLYPHDATA{};
  const long long top = t.Length(0, ifi.rclFontBox.top), bottom = t.Length(0, ifi.rclFontBox.bottom);
  // Length drops the sign, so it comes from the box. Rounding the magnitude first treats values
  // above and below the baseline alike.
  data.fxInkTop = ifi.rclFontBox.top < 0 ? -RoundFix(top) : RoundFix(top);
  data.fxInkBottom = ifi.rclFontBox.bottom < 0 ? -RoundFix(bottom) : RoundFix(bottom);
  // Scaling 4096 units at once and shifting right by 12 afterwards keeps precision that a single
  // unit would lose. At 0.05 pixels per unit g is 3277; a width of 500 gives 500 × 3277 >> 12 =
  // 400, or 25 pixels.
  const POINTFIX unit = t.Fix(4096, 0);
  const long long g = t.Length(4096, 0);
  data.fxD = data.fxAB = RoundFix(w * g >> 12);
  data.fxA = 0;
  // Shifting a 28.4 value up by 32 bits gives the 28.36 format of ptqD. The unsigned casts let a
  // negative advance pass through the shift with its bits intact.
  data.ptqD.x = LONGLONG(uint64_t(uint32_t(RoundFix(w * unit.x >> 12))) << 32);
  data.ptqD.y = LONGLONG(uint64_t(uint32_t(RoundFix(w * unit.y >> 12))) << 32);
  data.hg = glyph;
}

void FillDeviceMetrics(const PclPdev& pdev, const FONTOBJ& font, const IFIMETRICS& ifi, const FontTransform& t,
                       FD_DEVICEMETRICS& dm) {
  dm = FD_DEVICEMETRICS{};
  const int em = ifi.fwdUnitsPerEm;
  const bool fixed = (ifi.flInfo & FM_INFO_CONSTANT_WIDTH) != 0;
  const RECTL& box = ifi.rclFontBox;
  dm.pteBase = t.Unit(em, 0);
  dm.pteSide = t.Unit(0, -em);
  // The em height in whole pixels; the shift drops the 28.4 fraction.
  const LONG pixels = LONG(std::llabs(t.Length(0, -em) >> 4));
  const LONG resolution = std::max<LONG>(1, pdev.resolution);
  // 100 pixels at 600 dpi make 12 points, the size from which the external leading is chosen.
  const LONG points = MulDiv(pixels, 72, resolution);
  LONG leadingPoints;
  if (ifi.jWinPitchAndFamily & kRomanFamily)
    leadingPoints = 2;
  else if (ifi.jWinPitchAndFamily & kSwissFamily)
    leadingPoints = points <= 12 ? 2 : points == 13 ? 3 : 4;
  else
    leadingPoints = MulDiv(points, 196, em);
  const LONG internal = std::max<LONG>(0, MulDiv(box.top - box.bottom - em, pixels, em));
  // The chosen leading is turned back into pixels, less the internal part, and times 16 into 28.4.
  // Two points at 600 dpi are 17 pixels; with 15 of internal leading, 2 remain and 32 is stored. A
  // negative rest becomes 0, as does that of a fixed-pitch font.
  const LONG external = (MulDiv(leadingPoints, resolution, 72) - internal) * 16;
  dm.lNonLinearExtLeading = external < 0 || fixed ? 0 : external;
  dm.lNonLinearIntLeading = fixed ? 0 : internal;
  dm.cxMax = font.cxMax;
  dm.cyMax = ULONG((t.Length(0, ifi.fwdCapHeight) + 8) >> 4);
  // One bit per pixel, each row filled up to whole bytes: a width of 10 pixels takes 2 bytes a
  // row.
  dm.cjGlyphMax = dm.cyMax * ((dm.cxMax + 7) / 8);
  dm.lD = fixed ? LONG(dm.cxMax) : 0;
  dm.fxMaxAscender = RoundFix(t.Length(0, box.top));
  long long below = std::llabs(box.bottom);
  // For a fixed-pitch font the descent is cut to the em less the ascender. With an em of 1000, a
  // top of 900 and a bottom of -250 it is 100 instead of 250.
  if (fixed) below = std::max(0LL, below + em + box.bottom - box.top);
  dm.fxMaxDescender = RoundFix(t.Length(0, double(below)));
  // These go through the transform as vectors, so rotated text gets its lines offset and thickened
  // in the rotated direction.
  dm.ptlUnderline1 = t.Whole(0, std::abs(ifi.fwdUnderscorePosition));
  dm.ptlStrikeOut = t.Whole(0, std::abs(ifi.fwdStrikeoutPosition));
  dm.ptlULThickness = t.Whole(0, ifi.fwdUnderscoreSize);
  dm.ptlSOThickness = t.Whole(0, ifi.fwdStrikeoutSize);
}

}  // namespace

void RebuildResidentWidths(ResidentFont& row, const FontMetrics& m) {
  if (m.FixedPitch()) {
    std::fill(std::begin(row.widths), std::end(row.widths), int16_t(m.dfMaxWidth));
    return;
  }
  const auto nonNegative = [](int16_t width) { return std::max<int16_t>(width, 0); };
  // Codes outside the font's range get the width of the default character. Extent counts from the
  // first character, so with a first character of 32 code 65 reads entry 33; dfDefaultChar is
  // already relative.
  std::fill(std::begin(row.widths), std::end(row.widths), nonNegative(m.Extent(m.dfDefaultChar)));
  for (int c = m.dfFirstChar; c <= m.dfLastChar; ++c) row.widths[c] = nonNegative(m.Extent(c - m.dfFirstChar));
}

// Only faces within the resident count are answered here, while the tree and data queries use
// LoadedCount. The result points into the table row, and a further query of the same face rebuilds
// it in place.
IFIMETRICS* QueryResidentFont(DHPDEV handle, ULONG iFace) {
  PclPdev* probe = CheckedPdev(handle);
  if (probe == nullptr || probe->residentFontCount == 0) return nullptr;
  PclPdev* pdev = FontContext(handle, iFace, probe->residentFontCount);
  FontMetrics metrics;
  if (pdev == nullptr || !Metrics(*pdev, iFace, metrics)) return nullptr;
  ResidentFont& row = pdev->fontTable[iFace];
  // The widths must come first, since FillIfi may average them.
  RebuildResidentWidths(row, metrics);
  FillIfi(row, metrics);
  return reinterpret_cast<IFIMETRICS*>(row.ifiMetrics);
}

// The glyph set is the caller's own and is handed back unchanged once the face has proved valid.
PVOID QueryResidentFontTree(DHPDEV handle, ULONG iFace, ULONG mode, FD_GLYPHSET* glyphSet) {
  const PclPdev* probe = CheckedPdev(handle);
  if (probe == nullptr || FontContext(handle, iFace, LoadedCount(*probe)) == nullptr) return nullptr;
  // No resident font has a pair-kerning table: the kerning answer is always none.
  return mode == QFT_GLYPHSET ? glyphSet : nullptr;
}

LONG QueryResidentFontData(DHPDEV handle, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                           ULONG size) {
  const PclPdev* probe = CheckedPdev(handle);
  if (probe == nullptr || font == nullptr) return FD_ERROR;
  const PclPdev* pdev = FontContext(handle, font->iFace, LoadedCount(*probe));
  if (pdev == nullptr) return FD_ERROR;
  XFORML xform{};
  XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
  const IFIMETRICS* ifi = FONTOBJ_pifi(font);
  // Without both the transform and the font's IFIMETRICS no device measure can be worked out.
  if (xo == nullptr || XFORMOBJ_iGetXform(xo, &xform) == DDI_ERROR || ifi == nullptr) return FD_ERROR;
  const FontTransform transform(xform);
  switch (mode) {
    case QFD_GLYPHANDBITMAP:
    case QFD_GLYPHANDOUTLINE:
      // A null data pointer is allowed and skips the metrics, including the check of the glyph
      // code.
      if (data != nullptr) {
        if (glyph > 255) return FD_ERROR;
        FillGlyphData(pdev->fontTable[font->iFace], *ifi, transform, glyph, *data);
      }
      // These fonts supply no glyph image: the size answered is 0, and a request to fill a buffer
      // fails.
      return buffer != nullptr ? FD_ERROR : 0;
    case QFD_MAXEXTENTS: {
      // The em is a divisor in FillDeviceMetrics, so it must be positive.
      if (data != nullptr || ifi->fwdUnitsPerEm <= 0) return FD_ERROR;
      // A null buffer asks just for the size. Otherwise the structure is built locally and copied,
      // once the buffer has proved large enough.
      if (buffer != nullptr) {
        if (size < sizeof(FD_DEVICEMETRICS)) return FD_ERROR;
        FD_DEVICEMETRICS metrics;
        FillDeviceMetrics(*pdev, *font, *ifi, transform, metrics);
        std::memcpy(buffer, &metrics, sizeof metrics);
      }
      return LONG(sizeof(FD_DEVICEMETRICS));
    }
    default:
      return FD_ERROR;
  }
}

}  // namespace pcl
