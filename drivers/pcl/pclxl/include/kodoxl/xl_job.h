#pragma once

// kodoxl's job and page framing on the device context: the job's PJL opening and header, the
// session, the page start with its placement, the page and sheet end, the end of the job, and the
// removal of the job's soft fonts. Every byte goes through the context's stream; an entry answers
// FALSE once the stream is in error, so a job whose output was refused does not end as printed.
#include "kodoxl/xl_stream.h"
#include "pclcommon/pdev.h"
#include "pclcommon/pjl_header.h"

namespace kodoxl {

// PJL lines as raw bytes of the stream; a write fails once the stream is in error.
pcl::PjlSink XlStreamSink(XlStream* stream);

// The PJL header lines; the context keeps the paper they announce (paperCode and the custom size
// in whole millimetres) and the job is marked open. FALSE when a write is lost.
BOOL WriteXlJobHeader(pcl::PclPdev& pdev);
// The universal exit, the header, the switch to PCL XL, the stream header, the session and the
// data source.
void WriteXlJobStart(pcl::PclPdev& pdev);

// Removes every soft font the job downloaded from the printer and clears the slots.
void ReleaseXlFonts(pcl::PclPdev& pdev);

// A page's start: the job's opening on its first page, the slot and placement of the page, the
// sheet's BeginPage when it starts one, and the page's origin and scale. FALSE (the page not
// counted) for an N-up count or order without a placement, or when the stream is in error.
BOOL StartXlPage(pcl::PclPdev& pdev);
// A page's end: the N-up separator line, the sheet's end when it is full (and a blank back for a
// cover), and the page handed to the route. FALSE when the stream is in error or a send failed.
BOOL SendXlPage(pcl::PclPdev& pdev);
// The job's last bytes: an unfinished sheet ended, the fonts removed, the session and PJL job
// closed. FALSE when the stream is in error.
BOOL WriteXlJobEnd(pcl::PclPdev& pdev);

}  // namespace kodoxl
