// DocumentPropertiesW through the configuration module; with DM_IN_PROMPT its document sheet in the
// common property sheet, loaded by name.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/compstui.h"
#include "platform/driver_file.h"
#include "platform/error.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/printer_interface.h"
#include "platform/spooler.h"

namespace platform {
namespace {

// The printer of the call: the caller's handle, else one opened on `deviceName` for the call.
class CallPrinter {
 public:
  CallPrinter(HANDLE printer, LPCWSTR deviceName) : handle_(printer) {
    if (!handle_ && deviceName && OpenPrinterW(deviceName, &handle_, nullptr)) owned_ = true;
  }
  ~CallPrinter() {
    if (owned_) ClosePrinter(handle_);
  }
  CallPrinter(const CallPrinter&) = delete;
  CallPrinter& operator=(const CallPrinter&) = delete;
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;
};

// The printer's name as stored, for a call without a device name.
std::u16string PrinterName(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterW(printer, 4, nullptr, 0, &needed);
  std::vector<BYTE> info(std::max<DWORD>(needed, sizeof(PRINTER_INFO_4W)));
  if (!GetPrinterW(printer, 4, info.data(), static_cast<DWORD>(info.size()), &needed)) return {};
  const auto* record = reinterpret_cast<const PRINTER_INFO_4W*>(info.data());
  return record->pPrinterName ? record->pPrinterName : u"";
}

}  // namespace

LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                         DWORD mode) {
  const CallPrinter call(printer, deviceName);
  if (!call.Handle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  std::u16string name = deviceName ? std::u16string(deviceName) : PrinterName(call.Handle());
  if (name.empty()) return -1;
  const DriverFile module = DriverFile::ConfigurationOf(call.Handle());
  if (!module) return -1;
  const auto sheets = module.Bind<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  if (sheets == nullptr) return -1;
  DOCUMENTPROPERTYHEADER header{sizeof header, 0, call.Handle(), name.data(), input, nullptr, 0, 0};
  // The size of the driver's DEVMODE first: the output buffer is taken to be that large.
  const LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  if (mode == 0 || output == nullptr || size <= 0) return size;
  header.pdmOut = output;
  header.cbOut = static_cast<DWORD>(size);
  header.fMode = mode;
  if ((mode & DM_IN_PROMPT) == 0) return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  const Library sheetHost = Library::Load("compstui.dll");
  const auto show = sheetHost.Bind<PFN_CommonPropertySheetUIW>("CommonPropertySheetUIW");
  if (show == nullptr) return -1;
  DWORD result = 0;
  const LONG answer = show(window, sheets, reinterpret_cast<LPARAM>(&header), &result);
  if (answer < 0) return -1;
  return answer == CPSUI_OK ? IDOK : IDCANCEL;
}

}  // namespace platform
