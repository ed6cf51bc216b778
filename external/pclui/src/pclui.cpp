// DrvDeviceCapabilities of the PCL queues: their papers (the drivers' paper codes with their sizes
// in tenths of a millimetre), resolutions and copies.
#include <cstring>

#include "pclcommon/settings.h"
#include "platformgdi/driver_entries.h"
#include "platformgdi/printer_gdi.h"

namespace {

// Dots per inch, the better one first.
constexpr LONG kResolutions[][2] = {{600, 600}, {300, 300}};

constexpr WORD kMaxCopies = 999;

}  // namespace

SUITE_EXPORT DWORD DrvDeviceCapabilities(HANDLE, LPWSTR, WORD capability, PVOID output, DEVMODEW*) {
  switch (capability) {
    case DC_PAPERS:
      if (output != nullptr)
        for (int i = 0; i < pcl::kPaperCodeCount; ++i) static_cast<WORD*>(output)[i] = WORD(pcl::PaperCodes[i]);
      return pcl::kPaperCodeCount;
    case DC_PAPERSIZE:
      if (output != nullptr) {
        const pcl::PaperGeometry& geometry = pcl::PaperGeometryOf(pcl::PclDriver::kodo5e);
        for (int i = 0; i < pcl::kPaperCodeCount; ++i) {
          const pcl::PaperRecord& paper = geometry.records[i];
          static_cast<POINTL*>(output)[i] = {paper.widthMm * 10, paper.heightMm * 10};
        }
      }
      return pcl::kPaperCodeCount;
    case DC_ENUMRESOLUTIONS:
      if (output != nullptr) std::memcpy(output, kResolutions, sizeof kResolutions);
      return sizeof kResolutions / sizeof kResolutions[0];
    case DC_COPIES:
      return kMaxCopies;
    default:
      return GDI_ERROR;
  }
}
