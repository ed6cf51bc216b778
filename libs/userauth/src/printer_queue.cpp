/*
 * Opens a print queue and derives from its PrinterGUID the path of the queue's registry key.
 * OpenQueue ties the steps together, and the path it yields fits OpenQueueKey and CreateQueueKey.
 * The registry and GUID functions return status codes, while those returning BOOL report through
 * the last error.
 */
#include "printer_queue.h"

#include <string>
#include <vector>

#include "platform/error.h"
#include "ugate_trace.h"

namespace ugate {

BOOL PrinterHandle::Open(LPCWSTR printerName, bool forUse) {
  // An object can be opened again; closing first keeps the earlier handle from leaking.
  Close();
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  return OpenPrinterW(printerName, &printer_, forUse ? &defaults : nullptr);
}

void PrinterHandle::Close() {
  if (printer_) ClosePrinter(printer_);
  printer_ = nullptr;
}

LONG OpenQueueKey(platform::RegistryKey& key, const std::u16string& path, bool forWrite) {
  return key.Open(HKEY_CURRENT_USER, path, forWrite ? KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY : KEY_READ);
}

LONG CreateQueueKey(platform::RegistryKey& key, const std::u16string& path) {
  platform::RegistryKey parent;
  const LONG status = parent.Create(HKEY_CURRENT_USER, kPrintersKeyPath, KEY_ALL_ACCESS);
  if (status != ERROR_SUCCESS) return status;
  parent.Close();
  return key.Create(HKEY_CURRENT_USER, path, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
}

DWORD ReadPrinterGuid(HANDLE printer, std::u16string& guid) {
  DWORD needed = 0;
  DWORD type = 0;
  DWORD status = GetPrinterDataW(printer, u"PrinterGUID", &type, nullptr, 0, &needed);
  // The sizing call passes no buffer, so ERROR_MORE_DATA is its normal answer; other failures go
  // back to the caller unchanged.
  if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS) return status;
  if (needed == 0) return ERROR_FILE_NOT_FOUND;
  // Zero-filled, 2 bytes longer and rounded up to whole DWORDs, so the text always ends in a NUL.
  const DWORD bufferBytes = (needed + 2 + 3) & ~DWORD{3};
  // Example: 78 bytes needed give (78 + 5) & ~3 = 80 bytes, or 40 units. The read below is offered
  // only 78 bytes, so the last unit stays NUL.
  std::vector<WCHAR> buffer(bufferBytes / sizeof(WCHAR), u'\0');
  status = GetPrinterDataW(printer, u"PrinterGUID", &type, reinterpret_cast<BYTE*>(buffer.data()), needed, &needed);
  if (status != ERROR_SUCCESS) return status;
  guid.assign(buffer.data());
  if (guid.empty()) return ERROR_FILE_NOT_FOUND;
  // The text names one key below "Printers"; a separator would reach another key.
  if (guid.find(u'\\') != std::u16string::npos) return ERROR_INVALID_DATA;
  return ERROR_SUCCESS;
}

std::u16string QueueKeyPath(std::u16string_view guid) {
  return std::u16string(kPrintersKeyPath) + u"\\" + std::u16string(guid);
}

BOOL OpenQueue(std::string_view operation, LPCWSTR printerName, PrinterHandle& printer, std::u16string& keyPath) {
  const std::string name(operation);
  if (!printer.Open(printerName)) {
    const DWORD error = GetLastError();
    TraceFormat("%s OpenPrinter() Error\r\n", name.c_str());
    TraceLastError(error);
    return FALSE;
  }
  std::u16string guid;
  const DWORD status = ReadPrinterGuid(printer.Get(), guid);
  if (status != ERROR_SUCCESS) {
    TraceFormat("%s GetPrinterData() Error\r\n", name.c_str());
    TraceLastError(status);
    // ReadPrinterGuid hands its error back as a return value, so it is made the last error here,
    // after the trace calls. `keyPath` stays unchanged on failure.
    SetLastError(status);
    return FALSE;
  }
  keyPath = QueueKeyPath(guid);
  return TRUE;
}

}  // namespace ugate
