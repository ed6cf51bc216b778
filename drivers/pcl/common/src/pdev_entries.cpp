// The entries both PCL drivers answer alike.
#include "pclcommon/pdev_entries.h"

#include <cstdlib>
#include <cstring>

#include "platform/error.h"

namespace pcl {
namespace {

// The length leaves out the terminator, so a 5-character name takes 6 WCHARs. The caller owns the
// copy and releases it with std::free; null comes back for a null name and also when malloc fails.
WCHAR* CopyName(const WCHAR* name) {
  if (name == nullptr) return nullptr;
  std::size_t length = 0;
  while (name[length] != 0) ++length;
  auto* copy = static_cast<WCHAR*>(std::malloc((length + 1) * sizeof(WCHAR)));
  if (copy != nullptr) std::memcpy(copy, name, (length + 1) * sizeof(WCHAR));
  return copy;
}

}  // namespace

void CompletePclPdev(DHPDEV handle, HDEV engineDevice) {
  if (PclPdev* pdev = CheckedPdev(handle)) pdev->band.engineDevice = engineDevice;
}

HSURF EnablePclSurface(DHPDEV handle) {
  PclPdev* pdev = CheckedPdev(handle);
  if (pdev == nullptr) return nullptr;
  // The hook set follows the driver, and the context pointer itself is passed on as the surface's
  // DHSURF.
  const FLONG hooks = pdev->driver == PclDriver::kodo5e ? kKodo5eHooks : kKodoxlHooks;
  return EnableBandSurface(pdev->band, reinterpret_cast<DHSURF>(pdev), hooks);
}

void DisablePclSurface(DHPDEV handle) {
  if (PclPdev* pdev = CheckedPdev(handle)) DisableBandSurface(pdev->band);
}

BOOL StartPclBanding(SURFOBJ* surface, POINTL* origin) {
  PclPdev* pdev = PdevOfSurface(surface);
  if (pdev == nullptr) return FALSE;
  StartBanding(pdev->band, origin);
  return TRUE;
}

BOOL NextPclBand(SURFOBJ* surface, POINTL* origin, PFN_DrvSendPage sendPage) {
  PclPdev* pdev = PdevOfSurface(surface);
  if (pdev == nullptr) return FALSE;
  // While NextBand answers false the call succeeds with nothing sent; once it answers true, the
  // result of sendPage becomes the result of the entry.
  if (!NextBand(pdev->band, origin)) return TRUE;
  return sendPage(surface);
}

BOOL OpenJob(PclPdev& pdev, PclChannel& channel, LayoutDriver layout, const WCHAR* documentName) {
  // A job handed over at a reset goes on with its channel as it is.
  if (pdev.jobStarted) {
    // Only a missing name is filled in here. Clearing the page count, spool or buffered bytes
    // would lose output of the running job.
    if (pdev.documentName == nullptr) pdev.documentName = CopyName(documentName);
    return TRUE;
  }
  std::free(pdev.documentName);
  pdev.documentName = CopyName(documentName);
  const PclDevmode& dm = pdev.devmode;
  channel.printer = pdev.printer;
  channel.bookletPrint = dm.bookletPrint != 0;
  channel.reverseOrder = dm.reverseOrder != 0;
  channel.engineIsV3 = dm.engineIsV3;
  channel.duplexMode = dm.duplexMode;
  channel.pagesPerSheet = int16_t(dm.pagesPerSheet);
  channel.layoutOp = kLayoutHeader;
  channel.output.count = 0;
  // A failure here leaves jobStarted unset, so a later call runs the whole setup again and frees
  // the name copied above.
  if ((channel.bookletPrint || channel.reverseOrder) && !StartLayoutSpool(channel, layout)) return FALSE;
  pdev.pageCount = 0;
  pdev.jobStarted = TRUE;
  return TRUE;
}

// An abandoned job drops its spool and buffered bytes; otherwise an open spool takes precedence
// over the plain buffer. The job state is cleared even when sending fails, and the result carries
// that failure to the caller.
BOOL CloseJob(PclPdev& pdev, PclChannel& channel, bool abandoned) {
  BOOL sent = TRUE;
  if (abandoned) {
    if (channel.layoutSpool != nullptr) DiscardLayoutSpool(channel);
    channel.output.count = 0;
  } else if (channel.layoutSpool != nullptr) {
    sent = EndLayoutSpool(channel);
  } else {
    sent = FlushToPrinter(channel.output, channel.printer);
  }
  pdev.pageCount = 0;
  pdev.jobStarted = FALSE;
  std::free(pdev.documentName);
  pdev.documentName = nullptr;
  return sent;
}

}  // namespace pcl
