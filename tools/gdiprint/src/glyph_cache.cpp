/*
 * Looks a glyph up by font slot and code and, on a miss, has the font make its bitmap and keeps a
 * copy. Slot turns a font into an index in fonts_, and that index is the upper half of the key in
 * glyphs_, so the two are emptied together. When the next glyph would pass the bound of bytes, or
 * one font too many arrives, the whole cache is dropped instead of single entries.
 */
#include "glyph_cache.h"

#include <poppler/goo/gmem.h>
#include <poppler/splash/SplashClip.h>
#include <poppler/splash/SplashFont.h>

#include <algorithm>

namespace gdiprint {

namespace {

// Splash tells fonts apart by their text matrix too, which it keeps to itself.
struct TextMatrix : SplashFont {
  // A member pointer named through the derived class gives access to the protected matrix of a
  // plain SplashFont, without a cast.
  static const SplashCoord* Of(const SplashFont& font) { return font.*(&TextMatrix::textMat); }
};

// As many fonts as Splash's engine keeps at once.
constexpr std::size_t kMaxFonts = 16;
// What a kept glyph costs beyond its bitmap.
constexpr std::size_t kGlyphOverhead = 64;

}  // namespace

GlyphCache::GlyphCache(std::size_t bound) : bound_(bound) {}

void GlyphCache::Clear() {
  glyphs_.clear();
  unkept_ = {};
  bytes_ = 0;
  fonts_.clear();
}

std::size_t GlyphCache::Slot(SplashFont& font, const Ref& file) {
  const SplashCoord* matrix = font.getMatrix();
  const SplashCoord* textMatrix = TextMatrix::Of(font);
  for (std::size_t slot = 0; slot < fonts_.size(); ++slot)
    if (fonts_[slot].file == file && std::equal(matrix, matrix + 4, fonts_[slot].matrix.begin()) &&
        std::equal(textMatrix, textMatrix + 4, fonts_[slot].textMatrix.begin()))
      return slot;
  if (fonts_.size() == kMaxFonts) Clear();
  Font added{file, {}, {}};
  std::copy_n(matrix, 4, added.matrix.begin());
  std::copy_n(textMatrix, 4, added.textMatrix.begin());
  fonts_.push_back(added);
  return fonts_.size() - 1;
}

GlyphCache::Found GlyphCache::Glyph(SplashFont& font, const Ref& file, int code, int x0, int y0, SplashClip& clip) {
  std::size_t slot = Slot(font, file);
  if (fonts_[slot].antialiased) return {nullptr, true};
  // Slot 2 and code 65 give 0x200000041. It is computed at each use because slot may change below.
  const auto key = [&] { return std::uint64_t(slot) << 32 | std::uint32_t(code); };
  if (const auto at = glyphs_.find(key()); at != glyphs_.end())
    return {at->second.none ? nullptr : &at->second.bitmap, false};

  // Made at no fraction of a pixel, as Splash draws glyphs without antialiasing.
  Kept made;
  SplashGlyphBitmap bitmap{};
  SplashClipResult clipped = splashClipAllInside;
  if (!font.makeGlyph(code, 0, 0, &bitmap, x0, y0, &clip, &clipped)) {
    made.none = true;
  } else {
    const std::size_t w = std::size_t(std::max(bitmap.w, 0)), h = std::size_t(std::max(bitmap.h, 0));
    // Rows fill whole bytes: a glyph 10 wide and 12 high takes 2 * 12 = 24 bytes.
    if (clipped != splashClipAllOutside && !bitmap.aa && bitmap.data != nullptr)
      made.data.assign(bitmap.data, bitmap.data + (w + 7) / 8 * h);
    if (bitmap.freeData) gfree(bitmap.data);
    if (bitmap.aa) fonts_[slot].antialiased = true;
    // Not drawn: Splash draws the glyph itself.
    if (clipped == splashClipAllOutside || bitmap.aa) return {nullptr, true};
    made.bitmap = bitmap;
    made.bitmap.freeData = false;
  }

  const std::size_t cost = made.data.size() + kGlyphOverhead;
  Kept* kept = &unkept_;
  // A glyph larger than the whole bound is held aside, so that it does not empty the cache for
  // nothing.
  if (cost > bound_) {
    unkept_ = std::move(made);
  } else {
    if (bytes_ + cost > bound_) {
      // Clear forgets the fonts too, so the slot is taken anew before the key is formed.
      Clear();
      slot = Slot(font, file);
    }
    bytes_ += cost;
    kept = &glyphs_.emplace(key(), std::move(made)).first->second;
  }
  // Until here the pointer is still the font's own buffer, perhaps freed above; it is set once the
  // copy has reached its final place.
  kept->bitmap.data = kept->data.data();
  return {kept->none ? nullptr : &kept->bitmap, false};
}

}  // namespace gdiprint
