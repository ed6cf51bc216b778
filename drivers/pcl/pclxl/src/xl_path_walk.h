#pragma once

// The walk over a path object's batches that the path writers share: the first point of each
// sub-path becomes the cursor; the rest of a batch goes, in whole dots, to the visitor with the
// batch's flags, the current point and the sub-path's first point.
#include "kodoxl/xl_drawing_operators.h"
#include "pclcommon/pixel_strokes.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// visit(points, flags, current, first) -> false to stop; `current` is the visitor's to move.
template <class Visit>
BOOL WalkXlPath(XlStream* stream, PATHOBJ* path, LONG shiftY, Visit visit) {
  return pcl::WalkPathInPixels(
      path, shiftY, [stream](POINTL at) { XlSetCursorAt(stream, at); }, visit);
}

}  // namespace kodoxl
