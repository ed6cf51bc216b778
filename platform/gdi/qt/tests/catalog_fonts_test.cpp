// The catalog's faces through Qt: logical fonts kept through QFont and back, and Qt's metrics of
// the catalog's files against the engine's memory DC.
#include "platformgdi_qt/catalog_fonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>

#include "platform/font_conversion.h"
#include "platformgdi/fonts.h"
#include "platformgdi/memory_dc.h"
#include "platformgdi/text_metrics.h"

namespace {

using platform::gui::LogFontHeight;

// QApplication keeps references to argc and argv for its whole life, so they are static. The
// object is created only when no application exists yet, and it is left alive for later tests.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "platformgdi_qt_tests";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// Measures the font through the engine alone, as the reference for Qt's figures. The old font is
// selected back before the new one is deleted, because GDI does not delete a font that is still
// selected in a DC.
TEXTMETRICW EngineMetrics(const LOGFONTW& lf) {
  TEXTMETRICW tm{};
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ previous = SelectObject(dc, font);
  EXPECT_TRUE(GetTextMetricsW(dc, &tm));
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  return tm;
}

// Each face goes through two resolutions and four styles, eight rounds in all. A round turns the
// LOGFONTW into a QFont and back, expects the fields to survive, then compares Qt's ascent and
// descent with the engine's. Registration has to come first, since the QFont finds its file
// through the substitutions made there.
TEST(CatalogFonts, EachFaceKeepsItsLogicalFontThroughQtAndMeasuresAsTheEngine) {
  EnsureApplication();
  const std::vector<platform::gdi::CatalogFace> faces = platform::gdi::CatalogFaces();
  ASSERT_GE(faces.size(), 6u);
  EXPECT_EQ(platform::gdi::qt::RegisterCatalogFonts(), int(faces.size()));
  // Negative heights ask for a character height and positive ones for a cell height, so both
  // conversions are covered.
  const struct {
    LONG height;
    LONG weight;
    BYTE italic, underline, strikeOut, pitchAndFamily, quality;
  } styles[] = {
      {-13, FW_NORMAL, 0, 0, 0, DEFAULT_PITCH | FF_DONTCARE, DEFAULT_QUALITY},
      {-40, FW_BOLD, 1, 0, 1, VARIABLE_PITCH | FF_SWISS, ANTIALIASED_QUALITY},
      {50, FW_NORMAL, 1, 1, 0, FIXED_PITCH | FF_MODERN, NONANTIALIASED_QUALITY},
      {20, FW_BOLD, 0, 0, 0, VARIABLE_PITCH | FF_ROMAN, DEFAULT_QUALITY},
  };
  for (const platform::gdi::CatalogFace& face : faces) {
    const bool japanese = face.name.starts_with(u"MS ");
    // RegisterCatalogFonts prefers the regular style's family, so that is the one QFontInfo should
    // report. The assertion stops the test before the iterator is dereferenced.
    const auto regular = std::find_if(face.styles.begin(), face.styles.end(), [](const auto& s) { return !s.bold && !s.italic; });
    ASSERT_NE(regular, face.styles.end());
    for (const int dpi : {96, 600}) {
      for (const auto& style : styles) {
        LOGFONTW lf{};
        // Integer division: 96 / 96 is 1 and keeps the height, while 600 / 96 is 6 and selects the
        // factor 5, so -13 becomes -65 and 50 becomes 250.
        lf.lfHeight = style.height * (dpi / 96 > 1 ? 5 : 1);
        lf.lfWeight = style.weight;
        lf.lfItalic = style.italic;
        lf.lfUnderline = style.underline;
        lf.lfStrikeOut = style.strikeOut;
        lf.lfCharSet = japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
        lf.lfQuality = style.quality;
        lf.lfPitchAndFamily = style.pitchAndFamily;
        // The zeroed record supplies the terminator after the copied name, provided the name is
        // shorter than lfFaceName.
        std::copy(face.name.begin(), face.name.end(), lf.lfFaceName);
        const std::string what = QString::fromStdU16String(face.name).toStdString() + " at " + std::to_string(dpi) +
                                 " dpi, height " + std::to_string(lf.lfHeight);

        const QFont font = platform::gui::FontFromLogFont(lf, dpi);
        EXPECT_EQ(QFontInfo(font).family().toStdU16String(), regular->family) << what;
        // The QFont alone does not tell which kind of height was asked for, so the sign of
        // lfHeight chooses it here.
        const LOGFONTW back = platform::gui::LogFontFromFont(
            font, dpi, lf.lfCharSet, lf.lfHeight > 0 ? LogFontHeight::Cell : LogFontHeight::Character);
        EXPECT_EQ(back.lfHeight, lf.lfHeight) << what;
        EXPECT_EQ(back.lfWeight, lf.lfWeight) << what;
        EXPECT_EQ(back.lfItalic, lf.lfItalic) << what;
        EXPECT_EQ(back.lfUnderline, lf.lfUnderline) << what;
        EXPECT_EQ(back.lfStrikeOut, lf.lfStrikeOut) << what;
        EXPECT_EQ(back.lfCharSet, lf.lfCharSet) << what;
        EXPECT_EQ(back.lfQuality, lf.lfQuality) << what;
        EXPECT_EQ(back.lfPitchAndFamily, lf.lfPitchAndFamily) << what;
        EXPECT_EQ(std::u16string(back.lfFaceName), face.name) << what;

        // The image exists only to carry the resolution into QFontMetricsF: 600 dpi is 600 /
        // 0.0254, or 23622 dots per metre after rounding.
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        device.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        const QFontMetricsF qt(font, &device);
        const TEXTMETRICW tm = EngineMetrics(lf);
        // One pixel of slack, because the engine's metrics are whole pixels and Qt's may be
        // fractional.
        EXPECT_NEAR(qt.ascent(), tm.tmAscent, 1.0) << what;
        EXPECT_NEAR(qt.descent(), tm.tmDescent, 1.0) << what;
        EXPECT_NEAR(qt.ascent() + qt.descent(), tm.tmHeight, 1.0) << what;
      }
    }
  }
}

}  // namespace
