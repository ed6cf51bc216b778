// kodo5e's entries in the engine's function table: the page's start and end, the band stepping
// that ends a page with them, the blits, the lines and paths, the brushes and the text.
#include "kodo5e_entries.h"

#include <array>

#include "pclcommon/pdev_entries.h"

namespace kodo5e {

namespace {

BOOL DrvStartPage(SURFOBJ* pso) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(pso);
  return pdev != nullptr && StartPage(*pdev);
}

BOOL DrvSendPage(SURFOBJ* pso) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(pso);
  return pdev != nullptr && SendPage(*pdev);
}

BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) { return pcl::NextPclBand(pso, pptl, &DrvSendPage); }

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  return BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*,
                   RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG) {
  return StretchBlt(psoDest, psoSrc, pco, pxlo, prclDest, prclSrc);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  return CopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX mix, FLONG flOptions) {
  return FillPath(pso, ppo, pco, pbo, mix, flOptions);
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL*,
                   LINEATTRS* plineattrs, MIX mix) {
  return StrokePath(pso, ppo, pco, pxo, pbo, plineattrs, mix);
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL*, MIX mix, FLONG flOptions) {
  return StrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, mix, flOptions);
}

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds,
               MIX mix) {
  return LineTo(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo, ULONG iHatch) {
  return RealizeBrush(pbo, psoTarget, psoPattern, pxlo, iHatch);
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
  return TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, mix);
}

static_assert(std::is_same_v<decltype(&DrvTextOut), PFN_DrvTextOut>);

static_assert(std::is_same_v<decltype(&DrvFillPath), PFN_DrvFillPath>);
static_assert(std::is_same_v<decltype(&DrvStrokePath), PFN_DrvStrokePath>);
static_assert(std::is_same_v<decltype(&DrvStrokeAndFillPath), PFN_DrvStrokeAndFillPath>);
static_assert(std::is_same_v<decltype(&DrvLineTo), PFN_DrvLineTo>);
static_assert(std::is_same_v<decltype(&DrvRealizeBrush), PFN_DrvRealizeBrush>);
static_assert(std::is_same_v<decltype(&DrvStartPage), PFN_DrvStartPage>);
static_assert(std::is_same_v<decltype(&DrvBitBlt), PFN_DrvBitBlt>);
static_assert(std::is_same_v<decltype(&DrvStretchBlt), PFN_DrvStretchBlt>);
static_assert(std::is_same_v<decltype(&DrvCopyBits), PFN_DrvCopyBits>);

template <class Function>
PFN Entry(Function function) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

// Made on first use: the module's table is built while its statics are initialised.
std::span<const DRVFN> OwnEntries() {
  static const std::array<DRVFN, 12> entries = {{
      {INDEX_DrvStartPage, Entry(&DrvStartPage)},
      {INDEX_DrvSendPage, Entry(&DrvSendPage)},
      {INDEX_DrvNextBand, Entry(&DrvNextBand)},
      {INDEX_DrvBitBlt, Entry(&DrvBitBlt)},
      {INDEX_DrvStretchBlt, Entry(&DrvStretchBlt)},
      {INDEX_DrvCopyBits, Entry(&DrvCopyBits)},
      {INDEX_DrvFillPath, Entry(&DrvFillPath)},
      {INDEX_DrvStrokePath, Entry(&DrvStrokePath)},
      {INDEX_DrvStrokeAndFillPath, Entry(&DrvStrokeAndFillPath)},
      {INDEX_DrvLineTo, Entry(&DrvLineTo)},
      {INDEX_DrvRealizeBrush, Entry(&DrvRealizeBrush)},
      {INDEX_DrvTextOut, Entry(&DrvTextOut)},
  }};
  return entries;
}

}  // namespace kodo5e
