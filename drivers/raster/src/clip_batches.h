#pragma once

// The clip rectangles of one drawing call, as every drawing entry walks them: one rectangle
// without a clip object or for a trivial clip (the call's own), the bounds of a rectangular
// clip, and for a complex clip the engine's enumeration fetched 64 rectangles at a time into a
// batch owned by the call. Before each batch the walk stops when the PDEV's job was aborted.
#include <span>

#include "pdev.h"

namespace qx71xpgd {

inline constexpr ULONG kClipBatchRects = 64;

// What CLIPOBJ_bEnum fills: a count and at most 64 rectangles.
struct ClipRectBatch {
  ULONG c;
  RECTL arcl[kClipBatchRects];
};
static_assert(sizeof(ClipRectBatch) == 1028);

class ClipBatches {
 public:
  // `whole`: the rectangle a trivial clip stands for (the destination, or a string's background).
  ClipBatches(const Pdev& pdev, CLIPOBJ* pco, const RECTL& whole);
  ClipBatches(const ClipBatches&) = delete;
  ClipBatches& operator=(const ClipBatches&) = delete;

  // The next batch; false when none is left or the job was aborted.
  bool Next(std::span<const RECTL>& batch);

 private:
  const Pdev& pdev_;
  CLIPOBJ* pco_ = nullptr;  // set while a complex clip is enumerated
  bool done_ = false;
  RECTL single_{};
  ClipRectBatch batch_{};
};

// Calls `draw` (bool(const RECTL&)) for every clip rectangle in order; false as soon as a call
// answers false.
template <class Draw>
bool ForEachClipRect(const Pdev& pdev, CLIPOBJ* pco, const RECTL& whole, Draw&& draw) {
  ClipBatches batches(pdev, pco, whole);
  for (std::span<const RECTL> batch; batches.Next(batch);) {
    for (const RECTL& rect : batch)
      if (!draw(rect)) return false;
  }
  return true;
}

}  // namespace qx71xpgd
