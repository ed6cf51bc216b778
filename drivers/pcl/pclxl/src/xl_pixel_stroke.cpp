// Paths stroked as chains of pixel boxes, for banded pages.
#include <algorithm>
#include <cstdlib>

#include "kodoxl/xl_brush.h"
#include "kodoxl/xl_drawing_operators.h"
#include "kodoxl/xl_path.h"
#include "xl_path_walk.h"

namespace kodoxl {
namespace {

constexpr BYTE kBoundingBox = 0x42, kGrayLevel = 0x09, kSetBrushSource = 0x63, kRectangle = 0xA0;
constexpr LONG kBandHeight = 1100;

struct Dash {
  int32_t on = 0, off = 0;  // pixels; both 0: solid
};

// Draws the steps from `from` to `to`: along a row or column up to the step before the end, else
// by Bresenham's walk to the end; each step a box from the previous point, skipped in a dash gap.
void DrawSegment(XlStream* stream, XlPageState& state, ULONG color, POINTL from, POINTL to, Dash dash) {
  const LONG dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
  const LONG sx = to.x > from.x ? 1 : -1, sy = to.y > from.y ? 1 : -1;
  const bool straight = dx == 0 || dy == 0;
  const LONG steps = std::max(dx, dy) - (straight ? 1 : 0);
  POINTL at = from;
  LONG error = (dx > dy ? dx : -dy) / 2;
  const int32_t period = dash.on + dash.off;
  for (LONG i = 0; i < steps; ++i) {
    const POINTL previous = at;
    const LONG e = error;
    if (e > -dx) {
      error -= dy;
      at.x += sx;
    }
    if (e < dy) {
      error += dx;
      at.y += sy;
    }
    if (period > 0 && i % period >= dash.on) continue;
    FillXlPixelBox(stream, state, color,
                   {std::min(previous.x, at.x), std::min(previous.y, at.y), std::max(previous.x, at.x),
                    std::max(previous.y, at.y)});
  }
}

Dash DashOf(const LINEATTRS* attributes) {
  if (attributes == nullptr || (attributes->fl & LA_STYLED) == 0 || attributes->cstyle < 2 ||
      attributes->pstyle == nullptr)
    return {};
  int64_t sum = 0;
  for (ULONG i = 0; i < attributes->cstyle; ++i) sum += attributes->pstyle[i].l;
  if (sum <= 0) return {};
  return {int32_t(attributes->pstyle[0].l * 100 / sum), int32_t(attributes->pstyle[1].l * 100 / sum)};
}

}  // namespace

void FillXlPixelBox(XlStream* stream, XlPageState& state, ULONG color, const RECTL& box) {
  XlSetColorSpaceGray(stream);
  const BYTE grey = color == 0 ? 0 : XlGreyOfColor(color);
  if (state.brushGrey != grey) {
    state.brushGrey = grey;
    XlWriteUByte(stream, grey);
    XlWriteAttribute(stream, kGrayLevel);
    XlWriteOperator(stream, kSetBrushSource);
  }
  XlWriteSInt16Box(stream, int16_t(box.left), int16_t(box.top), int16_t(box.right), int16_t(box.bottom));
  XlWriteAttribute(stream, kBoundingBox);
  XlWriteOperator(stream, kRectangle);
}

BOOL StrokeXlPathAsPixels(XlStream* stream, XlPageState& state, PATHOBJ* path, ULONG color,
                          const LINEATTRS* lineAttributes, LONG bandTop) {
  if (path == nullptr) return FALSE;
  const Dash dash = DashOf(lineAttributes);
  const LONG shift = bandTop / kBandHeight * kBandHeight;
  return WalkXlPath(stream, path, shift,
                    [&](const std::vector<POINTL>& points, FLONG flags, POINTL& current, POINTL first) {
                      if ((flags & PD_BEZIERS) != 0 && points.size() % 3 != 0) return false;
                      for (const POINTL& next : points) {
                        DrawSegment(stream, state, color, current, next, dash);
                        current = next;
                      }
                      if ((flags & PD_ENDSUBPATH) != 0 && (flags & PD_CLOSEFIGURE) != 0) {
                        DrawSegment(stream, state, color, current, first, dash);
                        current = first;
                      }
                      return true;
                    });
}

}  // namespace kodoxl
