// kodoxl's page entries: a page's start and its end, over the job framing of the PCL XL core.
#include "kodoxl/xl_job.h"
#include "kodoxl_entries.h"

namespace kodoxl_entries {

BOOL StartPage(SURFOBJ* surface) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodoxl::StartXlPage(*pdev);
}

BOOL SendPage(SURFOBJ* surface) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodoxl::SendXlPage(*pdev);
}

}  // namespace kodoxl_entries
