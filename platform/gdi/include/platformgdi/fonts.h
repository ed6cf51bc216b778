#pragma once

// The engine's fonts: the catalog of font files, the mapping of a logical font to a face, the
// realization of a font object for a device, and string objects, as the GDI host and the
// application calls use them.
//
// The catalog is `fonts.ini` under the platform root, written with the defaults when missing:
// [Fonts] maps a face with its style ("Arial", "Arial Bold", "Arial Italic", "Arial Bold Italic")
// to "file[,collection index]"; [Settings] Default names the face used when nothing matches.
// Faces report the catalog's names. A file that is missing, damaged or truncated is refused with a
// reason (FontCatalogErrors) and the default face is used in its place.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platformgdi/ddi.h"
#include "platformgdi/engine.h"

namespace platform::gdi {

PLATFORMGDI_API std::filesystem::path FontCatalogPath();
// Reads the catalog again (after fonts.ini changed); faces already realized stay as they are.
PLATFORMGDI_API void ReloadFontCatalog();
// Why catalog files were refused since the last reload: "<face>: <file>: <reason>".
PLATFORMGDI_API std::vector<std::string> FontCatalogErrors();

// A face of the catalog with the file of each style it lists.
struct CatalogFont {
  bool bold = false;
  bool italic = false;
  std::filesystem::path file;
  uint32_t index = 0;       // the face in a collection
  std::u16string family;    // the family the file names itself; empty when FreeType cannot read it
};
struct CatalogFace {
  std::u16string name;  // as the catalog spells it
  std::vector<CatalogFont> styles;
};
// The catalog's faces, by name without regard to case.
PLATFORMGDI_API std::vector<CatalogFace> CatalogFaces();

// The device's own fonts, as its driver describes them: faces 1 to Count(). The engine never
// draws them; it places their glyphs with the driver's handles and advances.
class DeviceFonts {
 public:
  virtual ~DeviceFonts() = default;
  virtual ULONG Count() const = 0;
  // The driver's record of face iFace (DrvQueryFont), or null.
  virtual IFIMETRICS* Metrics(ULONG iFace) const = 0;
  // The face's glyph set (DrvQueryFontTree), or null.
  virtual const FD_GLYPHSET* GlyphSet(ULONG iFace) const = 0;
  // A glyph's data in a realization of the face (DrvQueryFontData); false when there is none.
  virtual bool GlyphData(FONTOBJ* pfo, HGLYPH hg, GLYPHDATA& data) const = 0;
};

struct FontTarget {
  LONG dpiX = 96;
  LONG dpiY = 96;
  const DeviceFonts* deviceFonts = nullptr;
};

// A font object for a logical font in device units: an exact face of the catalog (a missing bold or
// italic file gives the regular one with FO_SIM_BOLD/FO_SIM_ITALIC); else a device font whose face
// name matches, or the first device font when device precision is asked; else the default face.
// Null only when not even the default face can be loaded.
PLATFORMGDI_API FONTOBJ* RealizeFont(const LOGFONTW& lf, const FontTarget& target);
PLATFORMGDI_API void ReleaseFont(FONTOBJ* pfo);

// A string object of `count` characters of a realized font with its baseline origin at `origin`
// (device pixels); `dx` (may be null) gives each character's advance in pixels. Glyph definitions
// of a TrueType font are of `glyphMode` (FO_GLYPHBITS or FO_PATHOBJ); a device font's glyphs have
// none (pgdf null). With `positionsGiven`, pgp holds every position at once. Null for bad
// arguments.
PLATFORMGDI_API STROBJ* CreateString(FONTOBJ* pfo, POINTL origin, const WCHAR* text, ULONG count, const INT* dx,
                                     ULONG glyphMode = FO_GLYPHBITS, bool positionsGiven = false);
PLATFORMGDI_API void DeleteString(STROBJ* pstro);

// The advance of a run along its baseline, and the cell above and below it, in pixels.
struct TextExtent {
  LONG advance = 0;
  LONG ascent = 0;
  LONG descent = 0;
};
PLATFORMGDI_API TextExtent MeasureString(FONTOBJ* pfo, const WCHAR* text, ULONG count);

}  // namespace platform::gdi
