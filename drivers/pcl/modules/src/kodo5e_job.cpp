// kodo5e's job output: the context's own channel.
#include "driver_job.h"
#include "pclcommon/pdev_entries.h"

namespace pclmodule {

const pcl::PclDriver kDriver = pcl::PclDriver::kodo5e;
const char kModuleName[] = "kodo5e";

BOOL StartJob(pcl::PclPdev& pdev, const WCHAR* documentName) {
  return pcl::OpenJob(pdev, pdev.channel, pcl::LayoutDriver::Pcl5e, documentName);
}

BOOL EndJob(pcl::PclPdev& pdev, bool abandoned) { return pcl::CloseJob(pdev, pdev.channel, abandoned); }

BOOL JobHandedOver(pcl::PclPdev&) { return TRUE; }

// The channel's spool goes with the context itself.
void DropJob(pcl::PclPdev&) {}

}  // namespace pclmodule
