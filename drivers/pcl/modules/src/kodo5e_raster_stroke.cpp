// kodo5e's lines on banded pages: the engine's bands are pixels, so a cosmetic line is sent as a
// chain of one-pixel PCL rectangle fills, each kept to the rows of the band it was drawn in.
#include <cstdio>

#include "kodo5e/hpgl2_context.h"
#include "kodo5e_entries.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/pixel_strokes.h"
#include "pclcommon/remembered_commands.h"

namespace kodo5e {

namespace {

// A step's box kept to the clip's rows (bottom exclusive): dropped when its top lies outside them,
// cut at the clip's bottom when it reaches below. A box on a band's last row is drawn in that band
// and only there.
bool ClipRectToBandRows(RECTL& box, const RECTL& clip) {
  if (box.top < clip.top || box.top >= clip.bottom) return false;
  if (box.bottom > clip.bottom) box.bottom = clip.bottom;
  return true;
}

}  // namespace

void StrokePathAsRaster(pcl::PclPdev& pdev, PATHOBJ* path, BRUSHOBJ* brush, const LINEATTRS* attributes,
                        RECTL clipRows) {
  LeaveHpgl2(pdev.channel, pdev.remembered);
  pcl::StrokePathInPixelSteps(
      path, pcl::BandTop(pdev.band), false, pcl::DashOfStyle(attributes),
      [&](POINTL at) {
        char move[40];
        std::snprintf(move, sizeof move, "\x1B*p%dx%dY", int(at.x), int(at.y));
        return pcl::WriteDeviceString(&pdev.channel, move);
      },
      [&] { return pcl::SetLogicalOperation(pdev.channel, pdev.remembered, 204) != FALSE; },
      [&](RECTL box) { return !ClipRectToBandRows(box, clipRows) || FillPclRectangle(pdev, brush, box) != FALSE; });
}

}  // namespace kodo5e
