// kodo5e's job output: the context's own channel, opened at the job's start and closed after the
// job's end commands.
#include <algorithm>

#include "driver_job.h"
#include "kodo5e/hpgl2_context.h"
#include "kodo5e/sheet_commands.h"
#include "kodo5e_entries.h"
#include "pclcommon/layout_spool.h"
#include "pclcommon/pdev_entries.h"

namespace pclmodule {

const pcl::PclDriver kDriver = pcl::PclDriver::kodo5e;
const char kModuleName[] = "kodo5e";

BOOL StartJob(pcl::PclPdev& pdev, const WCHAR* documentName) {
  kodo5e::LeaveHpgl2(pdev.channel, pdev.remembered);
  if (!pcl::OpenJob(pdev, pdev.channel, pcl::LayoutDriver::Pcl5e, documentName)) return FALSE;
  std::fill(std::begin(pdev.patternCache), std::end(pdev.patternCache), 0);
  if (pdev.pageCount == 0) pdev.devmode.pjlJobOpen = 0;
  return TRUE;
}

// A job whose header, sheet end or trailer was lost fails: the spool then sends nothing.
BOOL EndJob(pcl::PclPdev& pdev, bool abandoned) {
  if (abandoned) return pcl::CloseJob(pdev, pdev.channel, true);
  pcl::PclChannel& channel = pdev.channel;
  const pcl::PclDevmode& d = pdev.devmode;
  const bool spooled = kodo5e::ThroughLayoutSpool(d);
  BOOL ok = kodo5e::LeaveHpgl2(channel, pdev.remembered);
  if (spooled) channel.layoutOp = pcl::kLayoutSheetEnd;
  if (d.pagesPerSheet > 0 && pdev.pageCount % d.pagesPerSheet != 0)
    ok = kodo5e::WriteSheetEnd(channel, d, pdev.pageCount, false) && ok;
  kodo5e::ReleaseSoftFonts(pdev);
  if (spooled && channel.layoutSpool != nullptr) {
    channel.layoutSpool->replayPrinter = pdev.printer;
    channel.layoutOp = pcl::kLayoutJobEnd;
    std::fill(std::begin(pdev.patternCache), std::end(pdev.patternCache), 0);
  }
  ok = kodo5e::WritePclJobEnd(channel, d) && ok;
  return pcl::CloseJob(pdev, channel, !ok) && ok;
}

BOOL JobHandedOver(pcl::PclPdev&) { return TRUE; }

// The channel's spool goes with the context itself.
void DropJob(pcl::PclPdev&) {}

}  // namespace pclmodule
