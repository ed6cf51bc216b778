#pragma once

// A realized font: the font object a driver sees, the face and transform behind it, and its glyph
// cache (bits and paths made once per glyph, kept for the life of the realization).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "font_face.h"
#include "objects.h"

namespace platform::gdi {

struct GlyphEntry {
  GLYPHDATA bits{};  // gdf.pgb into `bitmap`
  GLYPHDATA path{};  // gdf.ppo, an engine path
  std::unique_ptr<BYTE[]> bitmap;
  bool haveBits = false;
  bool havePath = false;
  ~GlyphEntry();
};

struct Realization {
  FONTOBJ obj{};
  std::shared_ptr<const Face> face;  // null for a device font
  const IFIMETRICS* deviceIfi = nullptr;
  const DeviceFonts* device = nullptr;  // the driver's fonts, for a device font
  XFORML xform{};                       // notional (font units, y down) to device pixels
  XFORMOBJ* pxo = nullptr;
  double emPixels = 0;    // em height in device pixels
  double stretch = 1;     // x scale over y scale
  double escapement = 0;  // radians, counter-clockwise on the page
  std::mutex lock;
  FT_Library library = nullptr;
  FT_Face ft = nullptr;
  std::unordered_map<HGLYPH, std::unique_ptr<GlyphEntry>> cache;
  std::unordered_map<HGLYPH, double> advances;
  ~Realization();

  // The glyph's data in one mode (FO_GLYPHBITS or FO_PATHOBJ), made on first use; null for a
  // handle the font lacks or a glyph FreeType cannot load.
  const GLYPHDATA* Glyph(HGLYPH hg, ULONG mode);
  // The glyph handle of a character: the face's cmap, or a device font's glyph set (its default
  // character's handle for a character outside it).
  HGLYPH Handle(WCHAR c) const;
  // The advance of a glyph along the baseline in pixels (unrounded).
  double Advance(HGLYPH hg);
  bool FixedPitch() const;
  // Ascent and descent of the cell in pixels (the face's Windows metrics).
  LONG Ascent() const;
  LONG Descent() const;

 private:
  bool LoadBits(HGLYPH hg, GlyphEntry& entry);
  bool LoadPath(HGLYPH hg, GlyphEntry& entry);
};

// A device coordinate from an application's numbers, kept where sums of them cannot overflow.
inline LONG DeviceCoordinate(double v) { return LONG(std::lround(std::clamp(v, -1e9, 1e9))); }

// The realization behind a font object the engine made; null for any other.
Realization* RealizationOf(FONTOBJ* pfo);

}  // namespace platform::gdi
