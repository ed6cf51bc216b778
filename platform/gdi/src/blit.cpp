// EngBitBlt, EngCopyBits and EngPaint: clip rectangles, then the one rectangle routine.
#include <algorithm>

#include "surface.h"

namespace platform::gdi {

namespace {

// Callers may pass a rectangle with its corners swapped; the intersections below need left <=
// right and top <= bottom.
RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Subtracts the offset. With dx as source minus target, this carries source or mask bounds into
// target coordinates; a negated offset goes the other way.
RECTL Shifted(const RECTL& r, LONG dx, LONG dy) { return {r.left - dx, r.top - dy, r.right - dx, r.bottom - dy}; }

// Shrinks the target rectangle to what the target, source, mask and clip have in common, then
// draws each rectangle left over. An area clipped to nothing counts as success, while a missing
// target, rectangle or needed source fails.
bool Blit(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* pxlo, const RECTL* prcl,
          const POINTL* sourcePoint, const POINTL* maskPoint, BRUSHOBJ* pbo, const POINTL* brushOrigin, ROP4 rop4) {
  if (target == nullptr || prcl == nullptr) return false;
  // The low byte is the foreground ROP and the high byte the background ROP. A mask has to choose
  // between them only when they differ.
  const BYTE fg = BYTE(rop4), bg = BYTE(rop4 >> 8);
  const bool needSource = RopUsesSource(fg) || RopUsesSource(bg);
  const bool needPattern = RopUsesPattern(fg) || RopUsesPattern(bg);
  const bool masked = fg != bg;
  const RECTL rect = Ordered(*prcl);
  RECTL area = Intersect(rect, {0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy});
  if (needSource && (source == nullptr || sourcePoint == nullptr)) return false;
  // Offsets are taken from the ordered corner before clipping, so clipping does not move the
  // picture. With rect.left 10 and source x 3, sdx is -7: target x 12 reads source x 5, and a
  // source 20 wide covers target x 7 up to 27.
  const LONG sdx = needSource ? sourcePoint->x - rect.left : 0, sdy = needSource ? sourcePoint->y - rect.top : 0;
  if (needSource) area = Intersect(area, Shifted({0, 0, source->sizlBitmap.cx, source->sizlBitmap.cy}, sdx, sdy));
  const bool useMask = masked && mask != nullptr && maskPoint != nullptr;
  const LONG mdx = useMask ? maskPoint->x - rect.left : 0, mdy = useMask ? maskPoint->y - rect.top : 0;
  std::optional<View> maskView;
  if (useMask) {
    maskView = ViewOf(mask);
    if (!maskView || maskView->bpp != 1) return false;
    area = Intersect(area, Shifted(maskView->Bounds(), mdx, mdy));
  }
  const std::vector<RECTL> rects = ClipRects(pco, area);
  if (rects.empty()) return true;
  RECTL box = rects.front();
  for (const RECTL& r : rects)
    box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
           std::max(box.bottom, r.bottom)};
  // Declared outside the drawing callback because it must live as long as sourceView, which may
  // look into it.
  std::unique_ptr<TemporaryBitmap> sourceCopy;
  std::optional<View> sourceView;
  if (needSource) {
    sourceView = SourceView(source, Shifted(box, -sdx, -sdy), sourceCopy);
    if (!sourceView) return false;
  }
  bool ok = true;
  const bool drawn = DrawOn(target, box, [&](const View& view) {
    std::optional<Pattern> pattern;
    // When the ROPs differ and there is no mask bitmap, the brush's mono bits are the mask at
    // hand, so the brush is realized even if neither ROP reads the pattern.
    if (needPattern || (masked && !useMask)) {
      pattern = RealizeBrush(pbo, view, brushOrigin);
      if (!pattern && needPattern) {
        ok = false;
        return;
      }
    }
    std::optional<Translator> translate;
    SourceInput sourceInput;
    if (needSource) {
      translate.emplace(pxlo, sourceView->format, view.format);
      sourceInput = {&*sourceView, sdx, sdy, &*translate};
    }
    MaskInput maskInput{useMask ? &*maskView : nullptr, mdx, mdy};
    for (const RECTL& r : rects)
      DrawRect(view, r, needSource ? &sourceInput : nullptr, pattern ? &*pattern : nullptr,
               useMask ? &maskInput : nullptr, rop4);
  });
  return drawn && ok;
}

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

SUITE_EXPORT BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                            RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                            ROP4 rop4) {
  return Blit(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4) ? TRUE : FALSE;
}

SUITE_EXPORT BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                              POINTL* pptlSrc) {
  // Both bytes are the source-copy ROP 0xCC, so the blit needs neither mask nor brush.
  return Blit(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC) ? TRUE : FALSE;
}

SUITE_EXPORT BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  if (pso == nullptr) return FALSE;
  const ULONG fore = mix & 0xFF, back = (mix >> 8) & 0xFF;
  if (fore < R2_BLACK || fore > R2_WHITE || back > R2_WHITE) return FALSE;
  // A zero background byte repeats the foreground mix, which leaves the paint unmasked. Mix 0x0B0D
  // has foreground 13 (R2_COPYPEN) and background 11 (R2_NOP), so the gaps of a hatch keep what is
  // under them.
  const BYTE fg = Rop3OfMix(fore), bg = back == 0 ? fg : Rop3OfMix(back);
  RECTL bounds{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  if (pco != nullptr && pco->iDComplexity != DC_TRIVIAL) bounds = Intersect(bounds, pco->rclBounds);
  return Blit(pso, nullptr, nullptr, pco, nullptr, &bounds, nullptr, nullptr, pbo, pptlBrushOrg, ROP4(fg | (bg << 8)))
             ? TRUE
             : FALSE;
}
