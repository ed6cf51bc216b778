// The duplex binding edge of a sheet: the settings' edge for a job's first PDEV, corrected for a
// later PDEV of the same job so that pages of another orientation or paper stay bound on the
// same side of the stack, and the saved edge a correction returns to after its sheet.
#include <algorithm>

#include "placement.h"

namespace qx71xpgd {

namespace {

constexpr INT kPortrait = 1, kLandscape = 2;

// 0 and 1 bind the same side of a page as 1 and 0 do once it is turned; likewise 2 and 3.
LONG Swap(LONG edge) { return edge ^ 1; }

INT OrientationOf(bool landscape) { return landscape ? kLandscape : kPortrait; }

// With a cover orientation, a page of the other orientation is bound by the swapped edge.
LONG ByCover(LONG edge, bool landscape, INT cover) {
  if ((cover == kPortrait || cover == kLandscape) && OrientationOf(landscape) != cover) return Swap(edge);
  return edge;
}

struct Correction {
  LONG edge;
  bool pending;
};

// A later PDEV of a job that already handed a page on.
Correction ContinuingEdge(Pdev& pdev, LONG edge) {
  const DriverJobState& job = JobState();
  const bool o = pdev.Resolved.Landscape != 0, fo = job.FirstPageLandscape != 0, po = job.Previous.Landscape != 0;
  const INT co = pdev.Resolved.Record.PaperSettings.CoverOrientation;
  const LONG first = job.FirstBindingEdge, previous = job.Previous.BindingEdge;
  if (!pdev.Duplex) return {o != fo ? Swap(edge) : edge, false};
  if (pdev.Devmode[0].dmPaperSize == job.Previous.PaperSize) {
    if (job.JobPages % 2 == 0) return {ByCover(edge, o, co), false};
    if (!po && o) return {Swap(previous), true};
    if (po && !o) {
      if (previous == 1 || previous == 2 || co == kLandscape) return {Swap(previous), true};
    }
    return {edge, true};
  }
  // Another paper: the edge follows from the job's first edge.
  if (co == kPortrait) return {ByCover(first, o, co), true};
  if (co != kLandscape) return {edge, true};
  if (o) {
    if (fo) return {first, true};
    if (first == 1 || first == 2) {
      pdev.FirstPageFlip = 1;
      return {first == 1 ? 2 : 1, true};
    }
    return {edge, true};
  }
  if (!fo) return {Swap(first), true};
  if (first == 1 || first == 2) pdev.FirstPageFlip = 1;
  constexpr LONG kTurned[] = {1, 3, 0, 2};
  return {kTurned[std::clamp<LONG>(first, 0, 3)], true};
}

}  // namespace

LONG DeriveBindingEdge(Pdev& pdev) {
  DriverJobState& job = JobState();
  const auto& record = pdev.Resolved.Record;
  const LONG edge = std::clamp<LONG>(record.LayoutSettings.BindingSide, 0, 3);
  pdev.SavedEdge = edge;
  pdev.EdgeChangePending = 0;
  const bool plain = !pdev.Page.Booklet && record.LayoutSettings.NupLayout == 0;
  if (!JobInProgress() || !job.Previous.Valid) {
    job.FirstBindingEdge = edge;
    const INT co = record.PaperSettings.CoverOrientation;
    return pdev.Duplex && plain ? ByCover(edge, pdev.Resolved.Landscape != 0, co) : edge;
  }
  if (!plain || !pdev.HasDevmode) return edge;
  const Correction correction = ContinuingEdge(pdev, edge);
  pdev.EdgeChangePending = correction.pending;
  return correction.edge;
}

void ApplyPendingEdgeChange(Pdev& pdev) {
  if (!pdev.EdgeChangePending) return;
  pdev.EdgeChangePending = 0;
  pdev.BindingEdge = pdev.SavedEdge;
  pdev.BackFlip = pdev.SavedBackFlip;
  const INT co = pdev.Resolved.Record.PaperSettings.CoverOrientation;
  if (co == kPortrait || co == kLandscape)
    pdev.BindingEdge = ByCover(JobState().FirstBindingEdge, pdev.Resolved.Landscape != 0, co);
}

}  // namespace qx71xpgd
