// The PCL queues' interface module: DrvDeviceCapabilities (the drivers' paper codes with their
// sizes in tenths of a millimetre, resolutions and copies), the drivers' default DEVMODE, the
// document DEVMODE an application asks for without a sheet (the queue's default with the
// caller's fields merged), and the queue's "PrinterData" written when the queue is installed. Its
// property sheets are the real interface module's, outside the suite: none are shown here.
#include <cstring>
#include <memory>
#include <vector>

#include "pclcommon/settings.h"
#include "platform/export_guard.h"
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

bool Western() { return platform::GetAnsiCodePage() == 1252; }

// The queue's name in the DEVMODE's device name, cut to its field.
void NameDevice(pcl::PclDevmode& devmode, LPCWSTR printer) {
  std::memset(devmode.pub.dmDeviceName, 0, sizeof devmode.pub.dmDeviceName);
  for (int i = 0; printer != nullptr && printer[i] != 0 && i + 1 < CCHDEVICENAME; ++i)
    devmode.pub.dmDeviceName[i] = printer[i];
}

// The queue's default DEVMODE: the one stored with the queue when it is the drivers', else their
// defaults.
std::unique_ptr<pcl::PclDevmode> QueueDefault(HANDLE printer) {
  auto devmode = std::make_unique<pcl::PclDevmode>();
  pcl::DefaultPclDevmode(*devmode, Western());
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  if (needed == 0 || !GetPrinterW(printer, 2, info.data(), needed, &needed)) return devmode;
  const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (stored != nullptr && stored->dmSize == sizeof(DEVMODEW) && stored->dmDriverExtra == pcl::kPclDriverExtra &&
      reinterpret_cast<const pcl::PclDevmode*>(stored)->privateSignature == pcl::kPrivateSignature)
    std::memcpy(devmode.get(), stored, kDevmodeBytes);
  return devmode;
}

// DocumentProperties without a sheet: the size with no mode or output; else, for DM_OUT_BUFFER
// (DM_COPY) or DM_UPDATE, the queue's default DEVMODE with the input merged (DM_IN_BUFFER) into an
// output of at least the DEVMODE's size.
LONG FillDocumentDevmode(DOCUMENTPROPERTYHEADER& header) {
  const DWORD capacity = header.cbOut;
  header.cbOut = kDevmodeBytes;
  if (header.fMode == 0 || header.pdmOut == nullptr) return kDevmodeBytes;
  if (capacity < static_cast<DWORD>(kDevmodeBytes)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -1;
  }
  if ((header.fMode & (DM_UPDATE | DM_COPY)) == 0) return 1;
  auto devmode = QueueDefault(header.hPrinter);
  if ((header.fMode & DM_IN_BUFFER) != 0) pcl::MergePclDevmode(*devmode, header.pdmIn, Western());
  NameDevice(*devmode, header.pszPrinterName);
  std::memcpy(header.pdmOut, devmode.get(), kDevmodeBytes);
  return 1;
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
  pcl::DefaultPclDevmode(*devmode, Western());
  NameDevice(*devmode, printer);
  std::memcpy(out, devmode.get(), kDevmodeBytes);
  *size = kDevmodeBytes;
  return TRUE;
}

SUITE_EXPORT BOOL DrvPrinterEvent(LPWSTR printer, INT event, DWORD, LPARAM) {
  if (event != PRINTER_EVENT_INITIALIZE) return TRUE;
  return StorePrinterData(printer) ? TRUE : FALSE;
}

SUITE_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lParam) {
  return platform::GuardExport(
      [&]() -> LONG {
        if (info != nullptr) {  // a sheet: the real module's
          SetLastError(ERROR_NOT_SUPPORTED);
          return -1;
        }
        auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
        if (header == nullptr) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return -1;
        }
        return FillDocumentDevmode(*header);
      },
      platform::FailWith<LONG>(-1, ERROR_NOT_ENOUGH_MEMORY));
}

static_assert(std::is_same_v<decltype(&DrvDocumentPropertySheets), PFN_DrvDocumentPropertySheets>);
static_assert(std::is_same_v<decltype(&DrvPrinterEvent), PFN_DrvPrinterEvent>);
static_assert(std::is_same_v<decltype(&DrvConvertDevMode), PFN_DrvConvertDevMode>);
