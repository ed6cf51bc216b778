#pragma once

#include <poppler/splash/SplashGlyphBitmap.h>
#include <poppler/Object.h>
#include <poppler/splash/SplashTypes.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class SplashClip;
class SplashFont;

namespace gdiprint {

// Glyph bitmaps made once by Splash's own fonts and kept, within a bound of bytes, for every
// occurrence of a glyph: Splash's own cache holds only a few glyphs a font at print sizes without
// antialiasing, so that FreeType draws text again letter by letter. A font is known as Splash
// knows it, by the PDF font it comes from (the object a font file is loaded from) and its
// matrices, so that a font Splash drops and makes again finds its glyphs. A cache serves one
// document.
class GlyphCache {
 public:
  explicit GlyphCache(std::size_t bound);
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Glyph `code` of `font`, made from PDF font `file`, as Splash draws it with its origin at
  // pixel (x0, y0) inside `clip`: its bitmap (valid until the next call), nullptr when the font
  // has none, or `bySplash` when Splash is to draw it itself (glyphs it places at fractions of a
  // pixel, with antialiasing, and glyphs it would find beyond the clip, which it skips).
  struct Found {
    const SplashGlyphBitmap* glyph = nullptr;
    bool bySplash = false;
  };
  Found Glyph(SplashFont& font, const Ref& file, int code, int x0, int y0, SplashClip& clip);

  // Drops every glyph.
  void Clear();

 private:
  struct Font {
    Ref file;
    std::array<SplashCoord, 4> matrix, textMatrix;
    bool antialiased = false;
  };
  struct Kept {
    SplashGlyphBitmap bitmap{};
    std::vector<unsigned char> data;
    bool none = false;  // the font has no such glyph
  };

  std::size_t Slot(SplashFont& font, const Ref& file);

  std::size_t bound_, bytes_ = 0;
  std::vector<Font> fonts_;
  std::unordered_map<std::uint64_t, Kept> glyphs_;  // by font slot and code
  Kept unkept_;                                     // a glyph larger than the bound, until the next
};

}  // namespace gdiprint
