#pragma once

// kodo5e's PJL job header: the lines after the job's first universal exit.
#include <cstdint>

#include "pclcommon/output.h"
#include "pclcommon/settings.h"

namespace kodo5e {

// The paper the header announced: its code, and a custom size in whole millimetres (0 for a named
// paper). The page set-up reads it.
struct AnnouncedPaper {
  int16_t paperCode = 0;
  int32_t customWidthMm = 0;
  int32_t customLengthMm = 0;
};

// Writes the header: the comment, job name and duplex lines; the binding and gutters; finishing,
// punch, staple, security and user lines; and the settings lines (economode, bin, paper,
// resolution, tray, copies, media, stacking, slow speed and, with announceNup, the pages a
// sheet). documentName may be null. Sets devmode.pjlJobOpen. FALSE at the first failed write.
BOOL WritePclJobHeader(pcl::PclChannel& channel, pcl::PclDevmode& devmode, const WCHAR* documentName,
                       int32_t resolution, bool announceNup, AnnouncedPaper& paper);

}  // namespace kodo5e
