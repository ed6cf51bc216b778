// EngTextOut: the opaque rectangle, each glyph's bits as the mask of the foreground brush (0 bits
// leave the surface as it is), then the extra rectangles; all inside the clip.
#include "path.h"
#include "surface.h"

namespace platform::gdi {
namespace {

// Draws a string onto a surface in layers: the opaque background, the glyphs, then the extra
// rectangles. PlaceGlyphs gathers each glyph's bitmap and target rectangle, and DrawGlyphs clips
// them and paints through the bitmaps, with a byte-wise path for solid colour on one-bit surfaces
// and a masked raster operation for the rest. A failing step ends the call with FALSE, and layers
// already drawn stay on the surface. PlacedGlyph borrows the font's bits, so the font must outlive
// the list.
struct PlacedGlyph {
  const GLYPHBITS* bits;
  RECTL rect;
};

// Every glyph of the string with its bits placed on the surface; false when one cannot be had.
bool PlaceGlyphs(STROBJ* pstro, FONTOBJ* pfo, std::vector<PlacedGlyph>& out) {
  auto place = [&](const GLYPHPOS* gp, ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
      HGLYPH hg = gp[i].hg;
      PVOID data = nullptr;
      if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) != 1) return false;
      const GLYPHBITS* gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
      // ptlOrigin leads from the glyph's position to the bitmap's top left corner. Position
      // (100,200), origin (1,-12) and a bitmap of 8 by 12 give the rectangle (101,188)-(109,200).
      const LONG x = gp[i].ptl.x + gb->ptlOrigin.x, y = gp[i].ptl.y + gb->ptlOrigin.y;
      out.push_back({gb, {x, y, x + gb->sizlBitmap.cx, y + gb->sizlBitmap.cy}});
    }
    return true;
  };
  if (pstro->pgp) return place(pstro->pgp, pstro->cGlyphs);
  // The string may have been enumerated before, so its position is reset first.
  STROBJ_vEnumStart(pstro);
  for (;;) {
    ULONG count = 0;
    GLYPHPOS* gp = nullptr;
    const BOOL more = STROBJ_bEnum(pstro, &count, &gp);
    // The error value is nonzero and would pass for "more", so it is tested first. The batch is
    // placed before `more` is examined because the final batch carries glyphs too.
    if (ULONG(more) == DDI_ERROR || !place(gp, count)) return false;
    if (!more) return true;
  }
}

// Eight glyph columns from gx on, most significant bit first; columns outside the row are 0.
BYTE GlyphByte(const BYTE* row, LONG stride, LONG gx) {
  // The shift rounds down for negative columns as well. For gx = -3, k is -1 and shift is 5, so
  // the result is row[0] >> 3: three blank columns, then the glyph's first five.
  const LONG k = gx >> 3, shift = gx & 7;
  const unsigned hi = (k >= 0 && k < stride) ? row[k] : 0, lo = (k + 1 >= 0 && k + 1 < stride) ? row[k + 1] : 0;
  return BYTE(((hi << 8 | lo) << shift) >> 8);
}

// The common case of text on one-bit pages: a solid colour copied through the glyph's bits, whole
// bytes at a time. `set` is the colour's bit.
void SolidGlyphOnOneBit(const View& view, const PlacedGlyph& g, const RECTL& r, bool set) {
  const LONG stride = (g.bits->sizlBitmap.cx + 7) / 8;
  const LONG x0 = r.left - view.left, x1 = r.right - view.left;
  for (LONG y = r.top; y < r.bottom; ++y) {
    BYTE* d = view.Row(y);
    const BYTE* row = g.bits->aj + std::ptrdiff_t(y - g.rect.top) * stride;
    // r must be non-empty and lie within the view. For x0 = 3 and x1 = 13 the loop covers bytes 0
    // and 1 with edge masks 0x1F and 0xF8; when both ends share a byte, the two masks combine.
    for (LONG b = x0 >> 3; b <= (x1 - 1) >> 3; ++b) {
      BYTE edge = 0xFF;
      if (b == x0 >> 3) edge &= BYTE(0xFF >> (x0 & 7));
      if (b == (x1 - 1) >> 3) edge &= BYTE(0xFF << (7 - ((x1 - 1) & 7)));
      // The target column is turned back into a glyph column, so glyph and surface need not share
      // a byte alignment.
      const BYTE bits = GlyphByte(row, stride, b * 8 + view.left - g.rect.left) & edge;
      d[b] = set ? BYTE(d[b] | bits) : BYTE(d[b] & ~bits);
    }
  }
}

bool DrawGlyphs(SURFOBJ* pso, const std::vector<PlacedGlyph>& glyphs, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin,
                MIX mix) {
  const RECTL surface{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  RECTL box{0, 0, 0, 0};
  for (const auto& g : glyphs) {
    const RECTL r = Intersect(g.rect, surface);
    if (IsEmpty(r)) continue;
    box = IsEmpty(box) ? r
                       : RECTL{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                               std::max(box.bottom, r.bottom)};
  }
  // A string of blanks, or one wholly off the surface, counts as success and draws nothing.
  if (IsEmpty(box)) return true;
  const std::vector<RECTL> clip = ClipRects(pco, box);
  const BYTE rop3 = Rop3OfMix(mix & 0xFF);
  bool ok = true;
  const bool drawn = DrawOn(pso, box, [&](const View& view) {
    std::optional<Pattern> pattern;
    if (RopUsesPattern(rop3) && !(pattern = RealizeBrush(pbo, view, origin))) {
      // The callback cannot return a result to DrawGlyphs, so a brush failure is carried out
      // through ok.
      ok = false;
      return;
    }
    // The fast path only sets or clears bits, so it needs a plain copy of a pattern that is one
    // pixel in size.
    const bool solidCopy = view.bpp == 1 && rop3 == ROP3_PATCOPY && pattern && pattern->cx == 1 && pattern->cy == 1;
    for (const auto& g : glyphs) {
      if (solidCopy) {
        for (const RECTL& c : clip) {
          const RECTL r = Intersect(Intersect(g.rect, c), view.Bounds());
          if (!IsEmpty(r)) SolidGlyphOnOneBit(view, g, r, (pattern->pixels[0] & 1) != 0);
        }
        continue;
      }
      // The mask is placed at the glyph's own rectangle, so it shares the target's coordinates and
      // needs no offset in maskInput.
      const View mask{const_cast<BYTE*>(g.bits->aj),
                      std::ptrdiff_t((g.bits->sizlBitmap.cx + 7) / 8),
                      g.rect.left,
                      g.rect.top,
                      g.bits->sizlBitmap.cx,
                      g.bits->sizlBitmap.cy,
                      BMF_1BPP,
                      1};
      const MaskInput maskInput{&mask, 0, 0};
      for (const RECTL& c : clip) {
        const RECTL r = Intersect(Intersect(g.rect, c), view.Bounds());
        // The low byte of the ROP4 applies where the mask is 1 and the high byte where it is 0.
        // 0xAA keeps the destination, so a pattern copy becomes 0xAAF0.
        if (!IsEmpty(r)) DrawRect(view, r, nullptr, pattern ? &*pattern : nullptr, &maskInput, ROP4(rop3 | 0xAA << 8));
      }
    }
  });
  return drawn && ok;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                             RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  if (pso == nullptr || pstro == nullptr || pfo == nullptr || (pfo->flFontType & FO_TYPE_DEVICE)) return FALSE;
  // Both halves are a copy, so the background is painted the same way whatever mix the text uses.
  constexpr MIX kCopy = R2_COPYPEN | R2_COPYPEN << 8;
  if (prclOpaque && !FillRects(pso, {*prclOpaque}, pco, pboOpaque, pptlOrg, kCopy)) return FALSE;
  std::vector<PlacedGlyph> glyphs;
  if (!PlaceGlyphs(pstro, pfo, glyphs) || !DrawGlyphs(pso, glyphs, pco, pboFore, pptlOrg, mix)) return FALSE;
  std::vector<RECTL> extra;
  // The list ends at a rectangle whose four fields are all zero. An empty one such as (5,5)-(5,5)
  // does not end it.
  for (const RECTL* r = prclExtra; r && (r->left | r->top | r->right | r->bottom) != 0; ++r) extra.push_back(*r);
  if (!extra.empty() && !FillRects(pso, extra, pco, pboFore, pptlOrg, mix)) return FALSE;
  return TRUE;
}
