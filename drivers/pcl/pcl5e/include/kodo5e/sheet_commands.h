#pragma once

// kodo5e's PCL framing of a job and its sheets: the job's opening and end, the paper, tray, media
// and orientation of each sheet, the page's margins, and the end of a sheet. Every writer answers
// FALSE when a write fails.
#include <cstdint>

#include "kodo5e/job_header.h"
#include "pclcommon/output.h"
#include "pclcommon/settings.h"

namespace kodo5e {

// HP-GL/2 entered, initialised and left again, once on the first page (38 bytes).
inline constexpr char kHpgl2Initialisation[] = "\x1B%0BINWU0PW0,0PW0,1SP1TD1LO21TR0CF\x1B%0A";
static_assert(sizeof kHpgl2Initialisation - 1 == 38);

// The universal exit, the job header, "@PJL ENTER LANGUAGE=PCL", the printer reset, and the pixel
// placement, raster resolution, unit of measure and raster presentation commands. A booklet or
// reverse-order job writes it into the layout spool's header.
BOOL WritePclJobStart(pcl::PclChannel& channel, pcl::PclDevmode& devmode, const WCHAR* documentName, int32_t resolution,
                      int32_t rasterPresentation, bool announceNup, AnnouncedPaper& paper);

// ESC &l<n>A for the announced paper; nothing for a custom size or a code without a command.
BOOL WritePageSize(pcl::PclChannel& channel, const AnnouncedPaper& paper);
// ESC &l<n>H for the job's tray (the cover's tray on a cover job's first sheet); sourceIndex is
// taken from dmDefaultSource.
BOOL WritePaperSource(pcl::PclChannel& channel, pcl::PclDevmode& devmode, bool coverSheet);
// ESC &n..Wd with the media name; nothing for an unknown media type.
BOOL WriteMediaType(pcl::PclChannel& channel, const pcl::PclDevmode& devmode);
// ESC &l1O for a landscape sheet, else ESC &l0O; then ESC &b1M for a monochrome job.
BOOL WriteOrientation(pcl::PclChannel& channel, const pcl::PclDevmode& devmode, int32_t sheetOrientation);

// The set-up of a sheet that starts with page pageCount (0-based): paper, tray and media on
// one-sided jobs and the first sheet, the changed paper, the cover's next sheet. May clear
// backSide and devmode.paperChanged.
BOOL WriteSheetSetup(pcl::PclChannel& channel, pcl::PclDevmode& devmode, const AnnouncedPaper& paper, int32_t pageCount,
                     bool& backSide);

// ESC &l1E ESC &a1L: top margin one line, left margin the first column.
BOOL WritePageMargins(pcl::PclChannel& channel);

// ESC &l<k>X FF ending a sheet (k: 1 for a collated job of copies, else dmCopies), with a second
// form feed after a two-sided job's cover (pageCount 1) that is not one-sided itself.
BOOL WriteSheetEnd(pcl::PclChannel& channel, const pcl::PclDevmode& devmode, int32_t pageCount, bool coverFormFeed);

// The universal exit, "@PJL EOJ" and the universal exit, when the job header went out.
BOOL WritePclJobEnd(pcl::PclChannel& channel, const pcl::PclDevmode& devmode);

}  // namespace kodo5e
