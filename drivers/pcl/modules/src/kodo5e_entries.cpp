// kodo5e's page entries, which the shared exports hand over to in the kodo5e module beside its
// drawing and text entries.
#include "kodo5e_entries.h"

#include "pclcommon/pdev_entries.h"

namespace kodo5e_entries {

BOOL StartPage(SURFOBJ* surface) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodo5e::StartPage(*pdev);
}

BOOL SendPage(SURFOBJ* surface) {
  pcl::PclPdev* pdev = pcl::PdevOfSurface(surface);
  return pdev != nullptr && kodo5e::SendPage(*pdev);
}

}  // namespace kodo5e_entries
