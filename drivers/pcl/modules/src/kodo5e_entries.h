#pragma once

// kodo5e's own entries: the page life cycle, the blits as PCL raster graphics and the paths as
// HP-GL/2. The module's function table takes them in place of the shared ones.
#include <span>

#include "pclcommon/pdev.h"
#include "platformgdi/driver_entries.h"

namespace kodo5e {

// The entries of the table that kodo5e answers itself.
std::span<const DRVFN> OwnEntries();

// A booklet or reverse-order job: its pages go through the layout spool.
bool ThroughLayoutSpool(const pcl::PclDevmode& devmode);

// Ends the job's soft fonts on the printer (delete commands) and empties the context's table.
void ReleaseSoftFonts(pcl::PclPdev& pdev);

// The page frame, sheet set-up and registration of a new page; the job's start on the first.
BOOL StartPage(pcl::PclPdev& pdev);
// The page's end: the N-up frame, the sheet's end, the page handed on. FALSE when a write failed.
BOOL SendPage(pcl::PclPdev& pdev);

}  // namespace kodo5e
