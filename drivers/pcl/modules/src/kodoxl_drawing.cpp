// kodoxl's drawing entries: the surface's context checked, the work done by the PCL XL core.
#include "kodoxl/xl_brush.h"
#include "kodoxl/xl_drawing.h"
#include "kodoxl/xl_text_out.h"
#include "kodoxl_entries.h"
#include "platform/error.h"

namespace kodoxl_entries {

// The context is looked up from the target alone, and the target is still handed on because the
// core takes both surfaces.
BOOL BitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
            POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(target);
  if (pdev == nullptr) return FALSE;
  return kodoxl::XlBitBlt(*pdev, target, source, mask, clip, translation, targetRect, sourcePoint, maskPoint, brush,
                          brushOrigin, rop4);
}

// The null test comes first in the &&, so the context is not dereferenced when the target has
// none; the result is then FALSE. The target itself is not passed on.
BOOL StretchBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
                RECTL* sourceRect) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(target);
  return pdev != nullptr && kodoxl::XlStretchBlt(*pdev, source, clip, translation, targetRect, sourceRect);
}

// The order of the tests decides the outcome. A source that is not a bitmap erases the target
// rectangle to white before the target is checked at all, while a null source passes this test and
// reaches the core.
BOOL CopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
              POINTL* sourcePoint) {
  // A source that is not a plain bitmap (the device surface itself) has nothing to copy.
  if (source != nullptr && source->iType != STYPE_BITMAP) return EngEraseSurface(target, targetRect, 0xFFFFFFFF);
  // Only this refusal sets the last error here; a device surface without a context returns FALSE
  // with no error set by this function.
  if (target == nullptr || target->iType != STYPE_DEVICE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pcl::PclPdev* pdev = pcl::PdevOfSurface(target);
  return pdev != nullptr && kodoxl::XlCopyBits(*pdev, source, clip, translation, targetRect, sourcePoint);
}

// The four coordinates are paired into a start and an end point for the core.
BOOL LineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
            MIX mix) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodoxl::XlLineTo(*pdev, clip, brush, {x1, y1}, {x2, y2}, bounds, mix);
}

BOOL StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                LINEATTRS* attributes, MIX mix) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodoxl::XlStrokePath(*pdev, path, clip, transform, brush, attributes, mix);
}

// Shares XlFillPath with StrokeAndFillPath. The three nulls stand for the transform, the stroke
// brush and the line attributes, so this call has nothing to stroke with.
BOOL FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, MIX mix, FLONG options) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodoxl::XlFillPath(*pdev, path, clip, nullptr, nullptr, nullptr, brush, mix, options);
}

// Everything but the transform must be present. Without this test a null stroke brush and null
// attributes would reach the core looking just like FillPath's call.
BOOL StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* stroke,
                       LINEATTRS* attributes, BRUSHOBJ* fill, MIX mix, FLONG options) {
  if (surface == nullptr || path == nullptr || clip == nullptr || stroke == nullptr || attributes == nullptr ||
      fill == nullptr)
    return FALSE;
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodoxl::XlFillPath(*pdev, path, clip, transform, stroke, attributes, fill, mix, options);
}

// The mix is left unnamed and goes no further; the other arguments are passed on unchanged.
BOOL TextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
             BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, MIX) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodoxl::XlTextOut(*pdev, text, font, clip, extra, opaque, foreground, opaqueBrush);
}

// The context is looked up only to prove that the target has one. The brush is realized from the
// pattern, so a null pattern is refused whatever the hatch says.
BOOL RealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* translation, ULONG hatch) {
  if (target == nullptr || pattern == nullptr || pcl::PdevOfSurface(target) == nullptr) return FALSE;
  return kodoxl::RealizeXlBrush(brush, pattern, translation, hatch);
}

}  // namespace kodoxl_entries
