#pragma once

// The entries both PCL drivers answer alike: the context's completion, its surface and bands, and
// the opening and closing of a job's output channel.
#include "pclcommon/pdev.h"
#include "platformgdi/driver_entries.h"

namespace pcl {

void CompletePclPdev(DHPDEV handle, HDEV engineDevice);

HSURF EnablePclSurface(DHPDEV handle);
void DisablePclSurface(DHPDEV handle);

BOOL StartPclBanding(SURFOBJ* surface, POINTL* origin);
// Steps to the next band; after the last one the page is sent with the driver's `sendPage`.
BOOL NextPclBand(SURFOBJ* surface, POINTL* origin, PFN_DrvSendPage sendPage);

// The job's start: keeps the document's name and readies the channel for the job's route (the
// page files of a booklet or reverse-order job). A job handed over at a reset, started again on
// its new context, goes on unchanged. False when the spool cannot be made.
BOOL OpenJob(PclPdev& pdev, PclChannel& channel, LayoutDriver layout, const WCHAR* documentName);

// The job's end: the buffered bytes or the replayed page files go to the printer; an abandoned
// job drops them and sends nothing. The page count starts again and the name goes.
BOOL CloseJob(PclPdev& pdev, PclChannel& channel, bool abandoned);

}  // namespace pcl
