// kodo5e's text as filled glyph outlines: each glyph's path from the engine, moved to the glyph's
// place and filled in HP-GL/2 (edged with a three-pixel pen as well for a simulated bold).
#include "kodo5e_entries.h"

namespace kodo5e {

namespace {

// Clears the glyph origin however the drawing ends.
class GlyphOriginScope {
 public:
  explicit GlyphOriginScope(pcl::PclPdev& pdev) : pdev_(pdev) { pdev_.glyphOriginActive = 1; }
  ~GlyphOriginScope() { pdev_.glyphOriginActive = 0; }
  GlyphOriginScope(const GlyphOriginScope&) = delete;
  GlyphOriginScope& operator=(const GlyphOriginScope&) = delete;

 private:
  pcl::PclPdev& pdev_;
};

}  // namespace

BOOL DrawTextAsPaths(SURFOBJ* surface, pcl::PclPdev& pdev, std::span<const GLYPHPOS> glyphs, FONTOBJ* font,
                     CLIPOBJ* clip, BRUSHOBJ* foreground, MIX mix) {
  if (surface == nullptr || font == nullptr || foreground == nullptr) return FALSE;
  const bool bold = (font->flFontType & FO_SIM_BOLD) != 0;
  LINEATTRS pen{};
  pen.fl = LA_ALTERNATE;
  pen.iJoin = JOIN_MITER;
  pen.iEndCap = 0;
  pen.elWidth.l = 3;
  GlyphOriginScope scope(pdev);
  for (const GLYPHPOS& glyph : glyphs) {
    HGLYPH handle = glyph.hg;
    GLYPHDATA* data = nullptr;
    if (FONTOBJ_cGetGlyphs(font, FO_PATHOBJ, 1, &handle, reinterpret_cast<PVOID*>(&data)) != 1 || data == nullptr ||
        data->gdf.ppo == nullptr)
      return FALSE;
    PATHOBJ* path = data->gdf.ppo;
    if (path->cCurves == 0) continue;
    pdev.glyphOrigin = glyph.ptl;
    // A glyph the page does not take (a banded page fills no paths) leaves the run to device text.
    const BOOL drawn =
        bold ? StrokeAndFillPath(surface, path, clip, nullptr, foreground, &pen, foreground, mix, FP_WINDINGMODE)
             : FillPath(surface, path, clip, foreground, mix, FP_WINDINGMODE);
    if (!drawn) return FALSE;
  }
  return TRUE;
}

}  // namespace kodo5e
