/*
 * Converts between LOGFONTW and QFont for a given dpi. Both directions size the font through its
 * em: a negative height is the em in pixels, while a positive one is related to it by the
 * cell-to-em ratio measured on a probe font. Character set, family, pitch and quality go through
 * small mappings. On the way to Qt the order matters: face and style come before the size, which
 * may be measured from them, and the fallback family is chosen last.
 */
#include "platform/font_conversion.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace platform::gui {
namespace {

// lfPitchAndFamily packs the pitch in its two low bits and the family in its four high ones.
constexpr BYTE kPitchMask = 0x03;
constexpr BYTE kFamilyMask = 0xF0;

// The cell height of the font's face in ems (its ascent and descent over its size).
double CellPerEm(const QFont& font) {
  constexpr int kProbePixels = 1000;  // large enough that rounding to pixels does not matter
  QFont probe(font);
  probe.setPixelSize(kProbePixels);
  const QFontMetricsF metrics(probe);
  // An ascent of 900 and a descent of 250 give 1.15.
  return (metrics.ascent() + metrics.descent()) / kProbePixels;
}

// The pixels to the em on a device of `dpi`.
double EmPixels(const QFont& font, int dpi) {
  // pixelSize() is -1 for a font sized in points, which is then converted: 12 points at 96 dpi are
  // 16 pixels.
  return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
}

// Any means that no particular script is asked for, so FontFromLogFont looks for no fallback.
QFontDatabase::WritingSystem WritingSystemOf(BYTE charSet) {
  switch (charSet) {
    case SHIFTJIS_CHARSET:
      return QFontDatabase::Japanese;
    case HANGUL_CHARSET:
      return QFontDatabase::Korean;
    case GB2312_CHARSET:
      return QFontDatabase::SimplifiedChinese;
    case CHINESEBIG5_CHARSET:
      return QFontDatabase::TraditionalChinese;
    case GREEK_CHARSET:
      return QFontDatabase::Greek;
    case RUSSIAN_CHARSET:
      return QFontDatabase::Cyrillic;
    case HEBREW_CHARSET:
      return QFontDatabase::Hebrew;
    case ARABIC_CHARSET:
      return QFontDatabase::Arabic;
    case THAI_CHARSET:
      return QFontDatabase::Thai;
    default:
      return QFontDatabase::Any;
  }
}

QFont::StyleHint StyleHintOf(BYTE family) {
  switch (family) {
    case FF_ROMAN:
      return QFont::Serif;
    case FF_SWISS:
      return QFont::SansSerif;
    case FF_MODERN:
      return QFont::Monospace;
    case FF_SCRIPT:
      return QFont::Cursive;
    case FF_DECORATIVE:
      return QFont::Decorative;
    default:
      return QFont::AnyStyle;
  }
}

// Not an exact inverse of StyleHintOf: TypeWriter becomes FF_MODERN and so comes back as
// Monospace.
BYTE FamilyOf(QFont::StyleHint hint) {
  switch (hint) {
    case QFont::Serif:
      return FF_ROMAN;
    case QFont::SansSerif:
      return FF_SWISS;
    case QFont::Monospace:
    case QFont::TypeWriter:
      return FF_MODERN;
    case QFont::Cursive:
      return FF_SCRIPT;
    case QFont::Decorative:
      return FF_DECORATIVE;
    default:
      return FF_DONTCARE;
  }
}

}  // namespace

QFont FontFromLogFont(const LOGFONTW& lf, int dpi) {
  // A face name that fills the whole array has no terminator; the search then stops at the array's
  // end.
  const auto* end = std::find(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
  QFont font(QString::fromUtf16(lf.lfFaceName, end - std::begin(lf.lfFaceName)));
  // QFont accepts weights from 1 to 1000 only, and FW_DONTCARE is 0, so it is mapped before the
  // clamp.
  font.setWeight(lf.lfWeight == FW_DONTCARE ? QFont::Normal : QFont::Weight(std::clamp<LONG>(lf.lfWeight, 1, 1000)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  const BYTE pitch = lf.lfPitchAndFamily & kPitchMask;
  // With the default pitch the setter is not called, which leaves the font's resolve bit clear;
  // LogFontFromFont reads that bit to give DEFAULT_PITCH back.
  if (pitch == FIXED_PITCH || pitch == VARIABLE_PITCH) font.setFixedPitch(pitch == FIXED_PITCH);
  const QFont::StyleStrategy strategy = lf.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias
                                        : lf.lfQuality == ANTIALIASED_QUALITY  ? QFont::PreferAntialias
                                                                               : QFont::PreferDefault;
  font.setStyleHint(StyleHintOf(lf.lfPitchAndFamily & kFamilyMask), strategy);
  // At 96 dpi a height of -16 gives 12 points. A height of 0 matches neither line and leaves Qt's
  // default size.
  if (lf.lfHeight < 0) font.setPointSizeF(-double(lf.lfHeight) * 72.0 / dpi);
  // At 96 dpi and a ratio of 1.15, a cell of 23 pixels is an em of 20, or 15 points.
  if (lf.lfHeight > 0) font.setPointSizeF(lf.lfHeight / CellPerEm(font) * 72.0 / dpi);
  // A face without the character set's script draws it with a family that has it.
  const QFontDatabase::WritingSystem script = WritingSystemOf(lf.lfCharSet);
  // QFontInfo names the family Qt really matched, which may differ from the face asked for.
  if (script != QFontDatabase::Any && !QFontDatabase::writingSystems(QFontInfo(font).family()).contains(script)) {
    const QStringList others = QFontDatabase::families(script);
    // The requested face stays first, so family() still returns it on the way back.
    if (!others.isEmpty()) font.setFamilies({font.family(), others.front()});
  }
  return font;
}

LOGFONTW LogFontFromFont(const QFont& font, int dpi, BYTE charSet, LogFontHeight height) {
  LOGFONTW lf{};
  const double em = EmPixels(font, dpi);
  // An em of 20 pixels gives -20 for the character, or 23 for the cell at a ratio of 1.15.
  lf.lfHeight = height == LogFontHeight::Cell ? LONG(std::lround(em * CellPerEm(font))) : -LONG(std::lround(em));
  lf.lfWeight = font.weight();
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  lf.lfCharSet = charSet;
  const QFont::StyleStrategy strategy = font.styleStrategy();
  // The strategy is a set of flags, so each is tested as a bit rather than compared.
  lf.lfQuality = (strategy & QFont::NoAntialias)       ? NONANTIALIASED_QUALITY
                 : (strategy & QFont::PreferAntialias) ? ANTIALIASED_QUALITY
                                                       : DEFAULT_QUALITY;
  const BYTE pitch = (font.resolveMask() & QFont::FixedPitchResolved) == 0 ? DEFAULT_PITCH
                     : font.fixedPitch()                                   ? FIXED_PITCH
                                                                           : VARIABLE_PITCH;
  lf.lfPitchAndFamily = BYTE(pitch | FamilyOf(font.styleHint()));
  // Cut to leave room for the terminator, which the zeroed lf already holds.
  const std::u16string face = font.family().toStdU16String().substr(0, LF_FACESIZE - 1);
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

}  // namespace platform::gui
