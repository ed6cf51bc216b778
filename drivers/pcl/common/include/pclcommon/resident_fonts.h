#pragma once

// The resident printer fonts as the engine asks for them: their font metrics records
// (DrvQueryFont), their glyph set and kerning pairs (DrvQueryFontTree) and the glyph and device
// metrics of a realization (DrvQueryFontData), answered alike by both drivers from the metrics
// resources a context loaded.
#include "pclcommon/font_metrics.h"
#include "pclcommon/pdev.h"
#include "platformgdi/driver_entries.h"

namespace pcl {

// The device metrics of a realized font (the engine's record for QFD_MAXEXTENTS).
struct FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;  // the advance of a fixed-pitch font, else 0
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
};
static_assert(sizeof(FD_DEVICEMETRICS) == 124);

inline constexpr ULONG QFD_MAXEXTENTS = 3;

// The row's advance widths by character code, from its metrics.
void RebuildResidentWidths(ResidentFont& row, const FontMetrics& metrics);

// The font metrics record of face iFace (1 to residentFontCount), rebuilt with the row's widths;
// null for a bad context, a row not loaded or a face outside the count.
IFIMETRICS* QueryResidentFont(DHPDEV handle, ULONG iFace);

// The shared glyph set for QFT_GLYPHSET; null for every other mode (no resident font has
// kerning pairs) and for a bad context or face.
PVOID QueryResidentFontTree(DHPDEV handle, ULONG iFace, ULONG mode, FD_GLYPHSET* glyphSet);

// A glyph's metrics (QFD_GLYPHANDBITMAP, QFD_GLYPHANDOUTLINE: 0, or FD_ERROR when an image
// buffer is given, as no images are made) or the device metrics (QFD_MAXEXTENTS: their size);
// FD_ERROR for a bad context, face, glyph or request.
LONG QueryResidentFontData(DHPDEV handle, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                           ULONG size);

}  // namespace pcl
