// Bitmaps drawn on unbanded and banded pages, with the clip of the call.
#include <algorithm>

#include "kodoxl/xl_path.h"
#include "kodoxl/xl_raster.h"
#include "pclcommon/band_surface.h"

namespace kodoxl {
namespace {

constexpr BYTE kSetClipToPage = 0x69;

// The source rectangle of a call: the given one for a stretch, else the target's size from the
// source point.
RECTL SourceOf(const RECTL& target, POINTL sourcePoint, const RECTL* sourceRect, bool stretch) {
  if (stretch && sourceRect != nullptr) return *sourceRect;
  // Taking absolute extents gives a mirrored target a forward source rectangle: a target from 50
  // to 10 with a source x of 5 reads 5 to 45.
  return {sourcePoint.x, sourcePoint.y, sourcePoint.x + std::abs(target.right - target.left),
          sourcePoint.y + std::abs(target.bottom - target.top)};
}

RECTL Moved(RECTL r, LONG dy) { return {r.left, r.top + dy, r.right, r.bottom + dy}; }

void ClipToRectangle(XlStream* stream, XlPageState& state, const RECTL& r) {
  if (XlClipChanged(state, kXlClipRectangle, &r, 0))
    XlSetClipRectangle(stream, int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom));
}

}  // namespace

BOOL DrawXlImage(XlStream* stream, XlPageState& state, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                 const RECTL& target, POINTL sourcePoint, const RECTL* sourceRect, bool stretch) {
  // The clip goes out ahead of the image, as it affects just what is drawn after it.
  if (!SetXlClip(stream, state, clip, target)) return FALSE;
  return WriteXlImage(stream, source, translation, target, SourceOf(target, sourcePoint, sourceRect, stretch));
}

BOOL DrawXlImageBanded(XlStream* stream, XlPageState& state, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation,
                       const RECTL& target, POINTL sourcePoint, const RECTL* sourceRect, bool stretch, LONG bandTop) {
  // Integer division rounds bandTop down to a multiple of the band height; if that height were
  // 100, a bandTop of 250 would give 200.
  const LONG shift = bandTop / pcl::kBandHeight * pcl::kBandHeight;
  const RECTL placed = Moved(target, shift);
  const RECTL whole = SourceOf(target, sourcePoint, sourceRect, stretch);
  if (clip == nullptr) {
    ClipToRectangle(stream, state, placed);
  } else if (clip->iDComplexity == DC_TRIVIAL) {
    if (XlClipChanged(state, kXlClipToPage, nullptr, 0)) XlWriteOperator(stream, kSetClipToPage);
  } else if (clip->iDComplexity == DC_RECT) {
    ClipToRectangle(stream, state, Moved(clip->rclBounds, shift));
  } else {
    // A complex clip is not sent as a clip. The image is written once per clip rectangle instead,
    // cut to that piece along with its share of the source.
    const LONG targetWidth = placed.right - placed.left, targetHeight = placed.bottom - placed.top;
    const LONG sourceWidth = whole.right - whole.left, sourceHeight = whole.bottom - whole.top;
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
    // The buffer has room for one rectangle, so each enumeration call yields at most one piece and
    // returns TRUE while more remain.
    struct {
      ULONG count;
      RECTL rectangle;
    } piece{};
    BOOL more;
    do {
      more = CLIPOBJ_bEnum(clip, sizeof piece, &piece.count);
      // In a do-while loop continue goes to the condition, so an empty batch does not end the
      // enumeration early.
      if (piece.count == 0) continue;
      const RECTL r = Moved(piece.rectangle, shift);
      const RECTL part{std::max(r.left, placed.left), std::max(r.top, placed.top), std::min(r.right, placed.right),
                       std::min(r.bottom, placed.bottom)};
      if (part.right <= part.left || part.bottom <= part.top) continue;
      RECTL from;
      if (stretch) {
        if (targetWidth == 0 || targetHeight == 0) continue;
        // Left and top are measured from the near edge, right and bottom back from the far one, so
        // a piece reaching the target's edge ends exactly at the source's edge. With a target of 0
        // to 200 and a source of 0 to 100, a piece from 50 to 150 reads 25 to 75.
        from = {whole.left + (part.left - placed.left) * sourceWidth / targetWidth,
                whole.top + (part.top - placed.top) * sourceHeight / targetHeight,
                whole.right - (placed.right - part.right) * sourceWidth / targetWidth,
                whole.bottom - (placed.bottom - part.bottom) * sourceHeight / targetHeight};
      } else {
        // Without stretching the source moves dot for dot with the piece: one starting 10 dots
        // into the target starts 10 dots past the source point.
        from = {sourcePoint.x + (part.left - placed.left), sourcePoint.y + (part.top - placed.top),
                sourcePoint.x + (part.right - placed.left), sourcePoint.y + (part.bottom - placed.top)};
      }
      // A failure stops here with the earlier pieces already in the stream.
      if (!WriteXlImage(stream, source, translation, part, from)) return FALSE;
    } while (more);
    return TRUE;
  }
  return WriteXlImage(stream, source, translation, placed, whole);
}

}  // namespace kodoxl
