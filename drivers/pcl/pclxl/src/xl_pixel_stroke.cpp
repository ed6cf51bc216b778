// Paths stroked as chains of pixel boxes, for banded pages.
#include "kodoxl/xl_brush.h"
#include "kodoxl/xl_drawing_operators.h"
#include "kodoxl/xl_path.h"
#include "pclcommon/pixel_strokes.h"
#include "pclcommon/band_surface.h"

namespace kodoxl {
namespace {

// Draws a path without path operators: the shared stroker hands over boxes and each goes out as a
// filled grey rectangle. FillXlPixelBox sets the brush only when the grey differs from
// state.brushGrey, so code that changes the brush by other means must reset that field.
constexpr BYTE kBoundingBox = 0x42, kGrayLevel = 0x09, kSetBrushSource = 0x63, kRectangle = 0xA0;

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

// One colour serves the whole stroke, so the brush is sent once at most. The integer division
// below brings bandTop down to the start of its band.
BOOL StrokeXlPathAsPixels(XlStream* stream, XlPageState& state, PATHOBJ* path, ULONG color,
                          const LINEATTRS* lineAttributes, LONG bandTop) {
  // Rows and columns stop one step before their end.
  return pcl::StrokePathInPixelSteps(
      path, bandTop / pcl::kBandHeight * pcl::kBandHeight, true, pcl::DashOfStyle(lineAttributes),
      [stream](POINTL at) { XlSetCursorAt(stream, at); }, [] { return true; },
      [&](const RECTL& box) {
        FillXlPixelBox(stream, state, color, box);
        return true;
      });
}

}  // namespace kodoxl
