#pragma once

// kodo5e's switches between PCL and HP-GL/2, the HP-GL/2 picture frame of a page, the frame
// around an N-up page, and the solid black or white rectangles of PCL. Every writer answers FALSE
// when a write fails.
#include <cstdint>

#include "pclcommon/output.h"
#include "pclcommon/remembered_commands.h"
#include "platformgdi/ddi.h"

namespace kodo5e {

// ESC %1B into HP-GL/2, ESC %1A back to PCL; nothing when already there.
BOOL EnterHpgl2(pcl::PclChannel& channel, pcl::RememberedCommands& memory);
BOOL LeaveHpgl2(pcl::PclChannel& channel, pcl::RememberedCommands& memory);

// The page's picture frame (the printable page scaled, in decipoints, anchored at the top left
// corner) and HP-GL/2 scaled to one unit a device pixel with y growing downward; left in PCL.
BOOL SetupHpgl2Page(pcl::PclChannel& channel, pcl::RememberedCommands& memory, int32_t pageWidth, int32_t pageHeight,
                    float scale, int32_t resolution);

// A two-dot frame inside an N-up page's window (0, 0, width, height), the HP-GL/2 state around it
// restored afterwards.
BOOL DrawNupPageBorder(pcl::PclChannel& channel, pcl::RememberedCommands& memory, const RECTL& nupFrame,
                       int32_t resolution);

// A PCL rectangle fill in black (colour 0) or white (0xFFFFFF), unclipped; FALSE for other colours.
BOOL FillSolidRectangle(pcl::PclChannel& channel, uint32_t colour, const RECTL& rectangle);

}  // namespace kodo5e
