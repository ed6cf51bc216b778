// kodoxl's job output: a PCL XL stream made at the job's start, whose channel holds the route.
#include "driver_job.h"
#include "kodoxl/xl_job.h"
#include "kodoxl/xl_soft_font.h"
#include "kodoxl/xl_stream.h"
#include "pclcommon/pdev_entries.h"

namespace pclmodule {

const pcl::PclDriver kDriver = pcl::PclDriver::kodoxl;
const char kModuleName[] = "kodoxl";

// The soft font slots' arrays go with the job's output; nothing is sent.
void ClearFontSlots(pcl::PclPdev& pdev) {
  auto* slots = static_cast<kodoxl::XlSoftFontSlot*>(pdev.downloadedFonts);
  if (slots == nullptr) return;
  for (int32_t i = 0; i < pdev.downloadedFontCapacity; ++i) kodoxl::ClearXlSoftFontSlot(slots[i]);
  pdev.downloadedFontUsed = 0;
  pdev.nextFontSlot = 0;
}

void DropJob(pcl::PclPdev& pdev) {
  ClearFontSlots(pdev);
  kodoxl::XlStream* stream = pdev.xlStream;
  if (stream == nullptr) return;
  pcl::DiscardLayoutSpool(stream->channel);
  kodoxl::DestroyXlStream(stream);
  pdev.xlStream = nullptr;
}

BOOL StartJob(pcl::PclPdev& pdev, const WCHAR* documentName) {
  if (pdev.jobStarted && pdev.xlStream != nullptr)
    return pcl::OpenJob(pdev, pdev.xlStream->channel, pcl::LayoutDriver::PclXl, documentName);
  DropJob(pdev);
  if (pdev.pageCount == 0) pdev.devmode.pjlJobOpen = 0;
  pdev.xlStream = kodoxl::CreateXlStream(kodoxl::kXlStreamBufferSize);
  if (pdev.xlStream == nullptr) return FALSE;
  if (!pcl::OpenJob(pdev, pdev.xlStream->channel, pcl::LayoutDriver::PclXl, documentName)) {
    DropJob(pdev);
    return FALSE;
  }
  return TRUE;
}

BOOL EndJob(pcl::PclPdev& pdev, bool abandoned) {
  kodoxl::XlStream* stream = pdev.xlStream;
  if (stream == nullptr) return FALSE;
  const bool written = abandoned || kodoxl::WriteXlJobEnd(pdev);
  const bool flushed = abandoned || (kodoxl::XlFlush(stream) && written);
  const BOOL closed = pcl::CloseJob(pdev, stream->channel, abandoned || !flushed);
  kodoxl::DestroyXlStream(stream);
  pdev.xlStream = nullptr;
  return flushed && closed;
}

// The stream now writes for the new context; a page under way has its waiting bytes sent.
BOOL JobHandedOver(pcl::PclPdev& fresh) {
  kodoxl::XlStream* stream = fresh.xlStream;
  if (stream == nullptr) return TRUE;
  stream->channel.printer = fresh.printer;
  if (fresh.pageCount != 0 && stream->length > 0) return kodoxl::XlFlush(stream);
  return TRUE;
}

}  // namespace pclmodule
