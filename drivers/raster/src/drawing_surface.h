#pragma once

// What the drawing entries share about the page surface: the PDEV of a drawing call (the page
// marked drawn) and the surface seen from the current logical page's cell, for the calls the
// engine draws itself.
#include <algorithm>
#include <cstddef>

#include "pdev.h"
#include "placement.h"

namespace qx71xpgd {

// The PDEV of the surface, or null; a drawing call marks the page drawn.
inline Pdev* DrawingPdev(SURFOBJ* pso) {
  Pdev* pdev = PdevFromSurface(pso);
  if (pdev != nullptr) pdev->Page.PageDrawn = 1;
  return pdev;
}

// The surface seen from the cell of the current page: scan 0 moved to the cell's origin (x to
// the nearest byte) and the size cut to what lies beyond it; restored when it goes.
class CellView {
 public:
  CellView(Pdev& pdev, SURFOBJ* pso) : pso_(pso), scan0_(pso->pvScan0), size_(pso->sizlBitmap) {
    POINTL origin{0, 0};
    PlaceNupPage(pdev.Page, origin);
    const LONG byte = std::clamp<LONG>((origin.x + 4) / 8, 0, pdev.Stride);
    const LONG row = std::clamp<LONG>(origin.y, 0, pdev.SurfaceHeight);
    if (pso->pvScan0 != nullptr)
      pso->pvScan0 = static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(row) * pso->lDelta + byte;
    pso->sizlBitmap = {std::max<LONG>(size_.cx - byte * 8, 0), std::max<LONG>(size_.cy - row, 0)};
  }
  ~CellView() {
    pso_->pvScan0 = scan0_;
    pso_->sizlBitmap = size_;
  }
  CellView(const CellView&) = delete;
  CellView& operator=(const CellView&) = delete;

 private:
  SURFOBJ* pso_;
  PVOID scan0_;
  SIZEL size_;
};

}  // namespace qx71xpgd
