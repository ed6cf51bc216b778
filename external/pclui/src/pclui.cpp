// The PCL queues' interface module: DrvDeviceCapabilities (the drivers' paper codes with their
// sizes in tenths of a millimetre, resolutions and copies), the drivers' default DEVMODE, and the
// queue's "PrinterData" written when the queue is installed.
#include <cstring>
#include <memory>

#include "pclcommon/settings.h"
#include "platform/printer_interface.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platformgdi/driver_entries.h"
#include "platformgdi/printer_gdi.h"

namespace {

// Dots per inch, the better one first.
constexpr LONG kResolutions[][2] = {{600, 600}, {300, 300}};

constexpr WORD kMaxCopies = 999;

constexpr LONG kDevmodeBytes = sizeof(pcl::PclDevmode);

// A new queue's "PrinterData": no optional unit or source installed.
bool StorePrinterData(LPWSTR printerName) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (printerName == nullptr || !OpenPrinterW(printerName, &printer, &access)) return false;
  const pcl::PclPrinterData data{};
  const DWORD size = sizeof data;
  const bool stored =
      SetPrinterDataW(printer, u"PrinterDataSize", REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size) == 0 &&
      SetPrinterDataW(printer, u"PrinterData", REG_BINARY, reinterpret_cast<const BYTE*>(&data), size) == 0;
  ClosePrinter(printer);
  return stored;
}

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

SUITE_EXPORT BOOL DrvConvertDevMode(LPWSTR printer, DEVMODEW*, DEVMODEW* out, LONG* size, DWORD mode) {
  if (size == nullptr || mode != CDM_DRIVER_DEFAULT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (out == nullptr || *size < kDevmodeBytes) {
    *size = kDevmodeBytes;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto devmode = std::make_unique<pcl::PclDevmode>();
  pcl::DefaultPclDevmode(*devmode, platform::GetAnsiCodePage() == 1252);
  for (int i = 0; printer != nullptr && printer[i] != 0 && i + 1 < CCHDEVICENAME; ++i)
    devmode->pub.dmDeviceName[i] = printer[i];
  std::memcpy(out, devmode.get(), kDevmodeBytes);
  *size = kDevmodeBytes;
  return TRUE;
}

SUITE_EXPORT BOOL DrvPrinterEvent(LPWSTR printer, INT event, DWORD, LPARAM) {
  if (event != PRINTER_EVENT_INITIALIZE) return TRUE;
  return StorePrinterData(printer) ? TRUE : FALSE;
}

static_assert(std::is_same_v<decltype(&DrvPrinterEvent), PFN_DrvPrinterEvent>);
static_assert(std::is_same_v<decltype(&DrvConvertDevMode), PFN_DrvConvertDevMode>);
