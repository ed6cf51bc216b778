#pragma once

// The walk over a path object's batches that the path writers share: the first point of each
// sub-path becomes the cursor; the rest of a batch goes, in whole dots, to the visitor with the
// batch's flags, the current point and the sub-path's first point.
#include <vector>

#include "kodoxl/xl_drawing_operators.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// visit(points, flags, current, first) -> false to stop; `current` is the visitor's to move.
template <class Visit>
BOOL WalkXlPath(XlStream* stream, PATHOBJ* path, LONG shiftY, Visit visit) {
  PATHOBJ_vEnumStart(path);
  PATHDATA batch{};
  POINTL current{0, 0}, first{0, 0};
  std::vector<POINTL> points;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(path, &batch);
    const POINTFIX* p = batch.pptfx;
    ULONG count = p != nullptr ? batch.count : 0;
    points.clear();
    for (ULONG i = 0; i < count; ++i) points.push_back({p[i].x >> 4, (p[i].y >> 4) + shiftY});
    if ((batch.flags & PD_BEGINSUBPATH) != 0 && !points.empty()) {
      first = current = points.front();
      XlSetCursorAt(stream, current);
      points.erase(points.begin());
    }
    if (!visit(points, batch.flags, current, first)) return FALSE;
  } while (more);
  return TRUE;
}

}  // namespace kodoxl
