#pragma once

// Drawing on a surface as it stands: its own bits, or, for a device surface without bits, a
// temporary bitmap read back with the driver's DrvCopyBits and written back the same way.
#include <functional>

#include "draw.h"

namespace platform::gdi {

// Runs `draw` on a view covering at least `area` (inside the surface) and advances iUniq. FALSE
// when the surface can be neither seen nor read back.
bool DrawOn(SURFOBJ* pso, const RECTL& area, const std::function<void(const View&)>& draw);

// A bitmap the engine made for its own use, deleted with the object.
class TemporaryBitmap {
 public:
  TemporaryBitmap(LONG cx, LONG cy, ULONG format);
  ~TemporaryBitmap();
  TemporaryBitmap(const TemporaryBitmap&) = delete;
  TemporaryBitmap& operator=(const TemporaryBitmap&) = delete;
  SURFOBJ* Object() const { return so_; }

 private:
  HSURF hsurf_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// The bits of a source: its own, or a device surface's `area` read back through DrvCopyBits into
// `holder` (then the view's origin is the area's corner).
std::optional<View> SourceView(SURFOBJ* pso, const RECTL& area, std::unique_ptr<TemporaryBitmap>& holder);

}  // namespace platform::gdi
