/*
 * Settles once which rectangles a drawing call covers, then hands them out in batches until the
 * enumeration ends or the job is aborted.
 */
#include "clip_batches.h"

#include <algorithm>

namespace qx71xpgd {

ClipBatches::ClipBatches(const Pdev& pdev, CLIPOBJ* pco, const RECTL& whole) : pdev_(pdev), single_(whole) {
  if (pco == nullptr || pco->iDComplexity == DC_TRIVIAL) return;
  if (pco->iDComplexity == DC_RECT) {
    single_ = pco->rclBounds;
    return;
  }
  pco_ = pco;
  CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
}

bool ClipBatches::Next(std::span<const RECTL>& batch) {
  if (done_ || (pdev_.Status & kAborted) != 0) return false;
  if (pco_ == nullptr) {
    done_ = true;
    batch = std::span<const RECTL>(&single_, 1);
    return true;
  }
  // The engine answers FALSE with its last batch, which is still drawn.
  batch_.c = 0;
  done_ = !CLIPOBJ_bEnum(pco_, sizeof batch_, &batch_.c);
  // The cap keeps the span inside arcl whatever count the engine stores; a count of 0 gives an
  // empty batch, which draws nothing.
  batch = std::span<const RECTL>(batch_.arcl, std::min<ULONG>(batch_.c, kClipBatchRects));
  return true;
}

}  // namespace qx71xpgd
