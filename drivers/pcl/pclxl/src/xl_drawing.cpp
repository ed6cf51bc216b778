// kodoxl's drawing calls on the device context.
#include "kodoxl/xl_drawing.h"

#include "kodoxl/xl_brush.h"
#include "kodoxl/xl_drawing_operators.h"
#include "kodoxl/xl_path.h"
#include "kodoxl/xl_raster.h"
#include "platform/error.h"

namespace kodoxl {
namespace {

// Attribute ids.
constexpr BYTE kNullBrush = 0x04, kNullPen = 0x05, kTxMode = 0x2D, kBoundingBox = 0x42, kFillMode = 0x46;
constexpr BYTE kPenWidth = 0x4B, kEndPoint = 0x45, kSolidLine = 0x4E;
// Operator codes.
constexpr BYTE kSetBrushSource = 0x63, kSetFillMode = 0x6E, kSetPaintTxMode = 0x78, kSetPenSource = 0x79;
constexpr BYTE kSetPenWidth = 0x7A, kSetSourceTxMode = 0x7C, kNewPath = 0x85, kPaintPath = 0x86, kRectangle = 0xA0;
constexpr BYTE kRectanglePath = 0xA1, kSetLineDash = 0x70, kLinePath = 0x9B;

// Returned by reference, so the raster operation and brush grey recorded by one call are what the
// next call compares against.
XlPageState& State(pcl::PclPdev& pdev) { return XlPageStateOf(pdev.devmode); }
XlSheetColor Sheet(pcl::PclPdev& pdev) { return {pdev.xlFrame.greySpaceSet, pdev.xlFrame.lastSolidColor}; }

void UByteOperator(XlStream* stream, BYTE value, BYTE attribute, BYTE op) {
  XlWriteUByte(stream, value);
  XlWriteAttribute(stream, attribute);
  XlWriteOperator(stream, op);
}

void NoPen(XlStream* stream) { UByteOperator(stream, 0, kNullPen, kSetPenSource); }

void Box(XlStream* stream, const RECTL& r) {
  XlWriteSInt16Box(stream, int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom));
  XlWriteAttribute(stream, kBoundingBox);
}

// Source and pattern opaque.
void OpaqueModes(XlStream* stream) {
  UByteOperator(stream, 0, kTxMode, kSetSourceTxMode);
  UByteOperator(stream, 0, kTxMode, kSetPaintTxMode);
}

// A ROP3 byte is a truth table indexed by pattern (4), source (2) and destination (1). Shifting by
// 2 lines up the entries that differ in the source bit alone, and a difference under the mask
// means the source matters. 0xCC gives 0x33, so it uses the source; 0x5A gives 0, so it does not.
bool UsesSource(BYTE rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
// The same test for the pattern bit, whose entries lie 4 apart: 0xF0 gives 0x0F and uses the
// pattern, 0xCC gives 0 and does not.
bool UsesPattern(BYTE rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }

// The path's bounds in whole dots, the right and bottom edges included.
RECTL PathBounds(PATHOBJ* path) {
  RECTFX bounds{};
  PATHOBJ_vGetBounds(path, &bounds);
  // Path coordinates are 28.4 fixed point, so the shift by 4 rounds down to whole dots. RECTL
  // excludes its right and bottom edges, hence the + 1: an xRight of 165 (10.3125 dots) becomes
  // 11, which keeps dot 10 inside.
  return RECTL{bounds.xLeft >> 4, bounds.yTop >> 4, (bounds.xRight >> 4) + 1, (bounds.yBottom >> 4) + 1};
}

// The entry points named Xl... test this before they write. The Fill... and Stroke... helpers use
// the stream unchecked, so a new caller has to make this test first.
bool Ready(const pcl::PclPdev& pdev) { return pdev.xlStream != nullptr && pdev.xlStream->errorState == 0; }

}  // namespace

// The operator is left out when the stream already has this raster operation. That holds as long
// as changes to it go through here, or update state.rop3 as well.
void WriteXlRop3(XlStream* stream, XlPageState& state, BYTE rop3) {
  if (state.rop3 == rop3) return;
  XlSetROP(stream, rop3);
  state.rop3 = rop3;
}

// rop3 serves the pattern download alone here; no raster operation is written, so the caller must
// have set it with WriteXlRop3. The page state is not told about the pen source and pen width set
// here, so later strokes must write their own.
BOOL FillXlRectangle(pcl::PclPdev& pdev, BRUSHOBJ* brush, const RECTL& rectangle, BYTE rop3) {
  XlStream* stream = pdev.xlStream;
  NoPen(stream);
  XlWriteUInt16(stream, 1);
  XlWriteAttribute(stream, kPenWidth);
  XlWriteOperator(stream, kSetPenWidth);
  if (!SetXlBrush(stream, State(pdev), Sheet(pdev), brush, rop3)) return FALSE;
  XlWriteOperator(stream, kNewPath);
  Box(stream, rectangle);
  XlWriteOperator(stream, kRectanglePath);
  XlWriteOperator(stream, kPaintPath);
  return stream->errorState == 0;
}

BOOL FillXlPatternRect(pcl::PclPdev& pdev, SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, const RECTL* rectangle,
                       POINTL* brushOrigin, ROP4 rop4) {
  // The rectangle is dereferenced below, and the banded branch would hand the null on to
  // EngBitBlt, so it is refused first.
  if (rectangle == nullptr) return FALSE;
  // On a banded page GDI draws the fill into the band surface instead of the stream.
  if (pdev.band.banding)
    return EngBitBlt(target, nullptr, nullptr, clip, nullptr, const_cast<RECTL*>(rectangle), nullptr, nullptr, brush,
                     brushOrigin, rop4);
  if (clip != nullptr &&
      !SetXlClip(pdev.xlStream, State(pdev), clip, RECTL{0, 0, pdev.band.pageWidth, pdev.band.pageHeight}))
    return FALSE;
  return FillXlRectangle(pdev, brush, *rectangle, 0xF0);
}

BOOL FillXlBrushRect(pcl::PclPdev& pdev, SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, const RECTL* rectangle,
                     POINTL* brushOrigin, ROP4 rop4) {
  XlStream* stream = pdev.xlStream;
  const BYTE rop3 = BYTE(rop4);
  if (!SetXlBrush(stream, State(pdev), Sheet(pdev), brush, rop3)) return FALSE;
  if (pdev.band.banding)
    return EngBitBlt(target, nullptr, nullptr, clip, nullptr, const_cast<RECTL*>(rectangle), nullptr, nullptr, brush,
                     brushOrigin, rop4);
  if (rectangle == nullptr) return FALSE;
  NoPen(stream);
  Box(stream, *rectangle);
  // This operator draws the box given by the attribute directly, so no path is opened or painted,
  // unlike in FillXlRectangle.
  XlWriteOperator(stream, kRectangle);
  return stream->errorState == 0;
}

BOOL StrokeXlPath(pcl::PclPdev& pdev, PATHOBJ* path, XFORMOBJ* transform, BRUSHOBJ* brush, const LINEATTRS* attributes,
                  BYTE rop3) {
  XlStream* stream = pdev.xlStream;
  XlPageState& state = State(pdev);
  BRUSHOBJ black{};
  // Raster operation 0 gives black whatever the brush is. It is turned into a plain pattern copy
  // (0xF0) with a zeroed brush, whose iSolidColor of 0 makes SetXlPen write the grey of colour 0.
  if (rop3 == 0) {
    rop3 = 0xF0;
    brush = &black;
  }
  WriteXlRop3(stream, state, rop3);
  UByteOperator(stream, 0, kNullBrush, kSetBrushSource);
  // The null brush keeps the stroke from filling the path, but it also replaces the grey in the
  // stream. Without this reset a following fill in the remembered grey would skip its brush
  // operator and paint with no brush.
  state.brushGrey = -1;
  if (!SetXlPen(stream, brush, rop3)) return FALSE;
  if (attributes != nullptr) SetXlLineAttributes(stream, attributes, transform);
  XlWriteOperator(stream, kNewPath);
  if (!WriteXlPath(stream, path, transform, attributes)) return FALSE;
  XlWriteOperator(stream, kPaintPath);
  return stream->errorState == 0;
}

BOOL FillXlPath(pcl::PclPdev& pdev, PATHOBJ* path, XFORMOBJ* transform, BRUSHOBJ* pen, const LINEATTRS* attributes,
                BRUSHOBJ* fill, BYTE rop3, FLONG options) {
  XlStream* stream = pdev.xlStream;
  XlWriteOperator(stream, kNewPath);
  WriteXlRop3(stream, State(pdev), rop3);
  if (!SetXlBrush(stream, State(pdev), Sheet(pdev), fill, rop3)) return FALSE;
  // Without a pen the line attributes are ignored, both here and in the call to WriteXlPath below.
  if (pen != nullptr) {
    if (!SetXlPen(stream, pen, rop3)) return FALSE;
    if (attributes != nullptr) SetXlLineAttributes(stream, attributes, transform);
  } else {
    NoPen(stream);
  }
  // Fill mode 0 is the nonzero winding rule; without FP_WINDINGMODE mode 1, even-odd, is written.
  UByteOperator(stream, (options & FP_WINDINGMODE) != 0 ? 0 : 1, kFillMode, kSetFillMode);
  if (!WriteXlPath(stream, path, transform, pen != nullptr ? attributes : nullptr)) return FALSE;
  XlWriteOperator(stream, kPaintPath);
  return stream->errorState == 0;
}

BOOL XlBitBlt(pcl::PclPdev& pdev, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* translation,
              RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
              ROP4 rop4) {
  const BYTE rop3 = BYTE(rop4);
  // The low byte of a ROP4 applies where the mask is set and the high byte where it is clear. When
  // they differ, as in 0xAACC, the mask matters and GDI does the work; 0xCCCC needs no mask and
  // carries on with 0xCC.
  if (rop3 != BYTE(rop4 >> 8))
    return EngBitBlt(target, source, mask, clip, translation, targetRect, sourcePoint, maskPoint, brush, brushOrigin,
                     rop4);
  if (!Ready(pdev) || targetRect == nullptr) return FALSE;
  XlStream* stream = pdev.xlStream;
  XlPageState& state = State(pdev);
  WriteXlRop3(stream, state, rop3);
  OpaqueModes(stream);
  if (!SetXlClip(stream, state, clip, *targetRect)) return FALSE;
  // The raster operation, modes and clip have already gone out by now, so state and stream agree
  // even though nothing is drawn.
  if (rop3 == 0xAA) return TRUE;  // the destination as it is
  if (rop3 == 0x55)
    return EngBitBlt(target, source, mask, clip, translation, targetRect, sourcePoint, maskPoint, brush, brushOrigin,
                     rop4);
  if (rop3 == 0x00 || rop3 == 0xFF) {
    BRUSHOBJ solid{};
    // White is 0xFFFFFF, not 0xFFFFFFFF: the latter marks a pattern brush, and SetXlBrush would
    // try to realize this local one.
    solid.iSolidColor = rop3 == 0 ? 0 : 0xFFFFFF;
    return FillXlRectangle(pdev, &solid, *targetRect, rop3);
  }
  if (rop3 == 0xF0) return FillXlPatternRect(pdev, target, clip, brush, targetRect, brushOrigin, rop4);
  // What is left without a source mixes pattern and destination, such as 0x5A, and can be drawn as
  // a rectangle with the brush. From here on an image is needed.
  if (!UsesSource(rop3)) return FillXlBrushRect(pdev, target, clip, brush, targetRect, brushOrigin, rop4);
  // The brush has to be in the stream before the image, because the raster operation combines the
  // two. Plain copies such as 0xCC skip it and leave the current brush alone.
  if (UsesPattern(rop3) && !SetXlBrush(stream, state, Sheet(pdev), brush, rop3)) return FALSE;
  const POINTL from = sourcePoint != nullptr ? *sourcePoint : POINTL{0, 0};
  if (pdev.band.banding)
    return DrawXlImageBanded(stream, state, source, clip, translation, *targetRect, from, nullptr, false,
                             pcl::BandTop(pdev.band));
  return DrawXlImage(stream, state, source, clip, translation, *targetRect, from, nullptr, false);
}

BOOL XlStretchBlt(pcl::PclPdev& pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
                  RECTL* sourceRect) {
  if (!Ready(pdev) || targetRect == nullptr || sourceRect == nullptr) return FALSE;
  RECTL target = *targetRect;
  // A target mirrored on both axes is replaced by the clip's bounds. One mirrored on a single
  // axis, or without a clip, is passed on as given.
  if (target.right < target.left && target.bottom < target.top && clip != nullptr) target = clip->rclBounds;
  XlStream* stream = pdev.xlStream;
  XlPageState& state = State(pdev);
  WriteXlRop3(stream, state, 0xCC);
  OpaqueModes(stream);
  if (pdev.band.banding)
    return DrawXlImageBanded(stream, state, source, clip, translation, target, POINTL{}, sourceRect, true,
                             pcl::BandTop(pdev.band));
  return DrawXlImage(stream, state, source, clip, translation, target, POINTL{}, sourceRect, true);
}

BOOL XlCopyBits(pcl::PclPdev& pdev, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* translation, RECTL* targetRect,
                POINTL* sourcePoint) {
  if (!Ready(pdev) || targetRect == nullptr) return FALSE;
  XlStream* stream = pdev.xlStream;
  XlPageState& state = State(pdev);
  const POINTL from = sourcePoint != nullptr ? *sourcePoint : POINTL{0, 0};
  if (pdev.band.banding)
    return DrawXlImageBanded(stream, state, source, clip, translation, *targetRect, from, nullptr, false,
                             pcl::BandTop(pdev.band));
  WriteXlRop3(stream, state, 0xCC);
  return DrawXlImage(stream, state, source, clip, translation, *targetRect, from, nullptr, false);
}

BOOL XlStrokePath(pcl::PclPdev& pdev, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                  LINEATTRS* attributes, MIX mix) {
  if (!Ready(pdev) || path == nullptr) return FALSE;
  // Wide geometric lines are refused before anything is written, so the stream is untouched when
  // the call returns FALSE.
  if (attributes != nullptr && (attributes->fl & LA_GEOMETRIC) != 0) return FALSE;
  XlStream* stream = pdev.xlStream;
  XlPageState& state = State(pdev);
  const BYTE rop3 = BYTE(MixToRop3(mix));
  if (!pdev.band.banding) {
    if (!SetXlClip(stream, state, clip, PathBounds(path))) return FALSE;
    return StrokeXlPath(pdev, path, transform, brush, attributes, rop3);
  }
  // In a band the path is drawn as pixels, and just solid (fl of 0) and styled cosmetic lines are
  // taken; LA_ALTERNATE, for example, is refused.
  if (attributes != nullptr && attributes->fl != 0 && attributes->fl != LA_STYLED) return FALSE;
  if (clip != nullptr && clip->iDComplexity == DC_COMPLEX) return FALSE;
  const LONG shift = pcl::BandTop(pdev.band);
  if (clip != nullptr && clip->iDComplexity == DC_RECT) {
    RECTL bounds = clip->rclBounds;
    // The clip arrives in band coordinates while the stream uses page coordinates, so its rows
    // move down by the top of the band. Columns stay, since a band is shifted in y alone.
    bounds.top += shift;
    bounds.bottom += shift;
    if (XlClipChanged(state, kXlClipRectangle, &bounds, 0))
      XlSetClipRectangle(stream, int16_t(bounds.left), int16_t(bounds.top), int16_t(bounds.right),
                         int16_t(bounds.bottom));
  } else {
    SetXlClip(stream, state, nullptr, RECTL{});
  }
  // A missing or patterned brush has no single colour to give the pixels, so 0 is used.
  const ULONG color = brush != nullptr && brush->iSolidColor != 0xFFFFFFFF ? brush->iSolidColor : 0;
  if (!StrokeXlPathAsPixels(stream, state, path, color, attributes, pcl::BandTop(pdev.band))) return FALSE;
  return stream->errorState == 0;
}

BOOL XlLineTo(pcl::PclPdev& pdev, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL from, POINTL to, const RECTL* bounds,
              MIX mix) {
  if (!Ready(pdev) || pdev.band.banding) return FALSE;
  XlStream* stream = pdev.xlStream;
  XlPageState& state = State(pdev);
  const BYTE rop3 = BYTE(MixToRop3(mix));
  WriteXlRop3(stream, state, rop3);
  // Without bounds the clip already in the stream stays in force.
  if (bounds != nullptr && !SetXlClip(stream, state, clip, *bounds)) return FALSE;
  // The dash pattern persists in the stream, so it is reset to solid; otherwise a styled stroke
  // drawn earlier would break up this line. The pen width is rewritten below for the same reason.
  UByteOperator(stream, 0, kSolidLine, kSetLineDash);
  XlWriteOperator(stream, kNewPath);
  if (!SetXlPen(stream, brush, rop3)) return FALSE;
  XlWriteUInt16(stream, 1);
  XlWriteAttribute(stream, kPenWidth);
  XlWriteOperator(stream, kSetPenWidth);
  // The line runs from the cursor to the end point, so the cursor must be placed before the line
  // operator.
  XlSetCursorAt(stream, from);
  XlWriteSInt16XY(stream, int16_t(to.x), int16_t(to.y));
  XlWriteAttribute(stream, kEndPoint);
  XlWriteOperator(stream, kLinePath);
  XlWriteOperator(stream, kPaintPath);
  return stream->errorState == 0;
}

BOOL XlFillPath(pcl::PclPdev& pdev, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* pen,
                LINEATTRS* attributes, BRUSHOBJ* fill, MIX mix, FLONG options) {
  // Banded pages are refused outright, as there is no pixel fallback here like the one in
  // XlStrokePath.
  if (!Ready(pdev) || path == nullptr || pdev.band.banding) return FALSE;
  if (attributes != nullptr && (attributes->fl & LA_GEOMETRIC) != 0) return FALSE;
  XlStream* stream = pdev.xlStream;
  if (!SetXlClip(stream, State(pdev), clip, PathBounds(path))) return FALSE;
  return FillXlPath(pdev, path, transform, pen, attributes, fill, BYTE(MixToRop3(mix)), options);
}

}  // namespace kodoxl
