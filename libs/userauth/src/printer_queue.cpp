#include "printer_queue.h"

#include <string>
#include <vector>

#include "platform/error.h"
#include "ugate_trace.h"

namespace ugate {

BOOL PrinterHandle::Open(LPCWSTR printerName, bool forUse) {
  Close();
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  return OpenPrinterW(printerName, &printer_, forUse ? &defaults : nullptr);
}

void PrinterHandle::Close() {
  if (printer_) ClosePrinter(printer_);
  printer_ = nullptr;
}

LONG RegKey::OpenForRead(const std::u16string& path) {
  Close();
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key_);
}

LONG RegKey::OpenForWrite(const std::u16string& path) {
  Close();
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &key_);
}

LONG RegKey::Create(const std::u16string& path) {
  Close();
  HKEY parent = nullptr;
  LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kPrintersKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &parent, nullptr);
  if (status != ERROR_SUCCESS) return status;
  RegCloseKey(parent);
  return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                         KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, &key_, nullptr);
}

void RegKey::Close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

LONG RegKey::SetText(LPCWSTR name, const WCHAR* text, DWORD bytes) {
  return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

LONG RegKey::SetDword(LPCWSTR name, DWORD value) {
  return RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG RegKey::GetDword(LPCWSTR name, DWORD& value) {
  DWORD read = 0;
  DWORD size = sizeof read;
  DWORD type = 0;
  const LONG status = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
  if (status != ERROR_SUCCESS) return status;
  if (size != sizeof read) return ERROR_INVALID_DATA;
  value = read;
  return ERROR_SUCCESS;
}

LONG RegKey::GetText(LPCWSTR name, WCHAR* field, std::size_t fieldChars) {
  // One unit more than the field, so a value that fills it whole still ends in a NUL here.
  std::vector<WCHAR> buffer(fieldChars + 1, u'\0');
  DWORD size = static_cast<DWORD>(fieldChars * sizeof(WCHAR));
  DWORD type = 0;
  const LONG status = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
  if (status != ERROR_SUCCESS) return status;
  std::size_t length = 0;
  while (length + 1 < fieldChars && buffer[length] != u'\0') ++length;
  std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length), field);
  std::fill(field + length, field + fieldChars, u'\0');
  return ERROR_SUCCESS;
}

DWORD ReadPrinterGuid(HANDLE printer, std::u16string& guid) {
  DWORD needed = 0;
  DWORD type = 0;
  DWORD status = GetPrinterDataW(printer, u"PrinterGUID", &type, nullptr, 0, &needed);
  if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS) return status;
  if (needed == 0) return ERROR_FILE_NOT_FOUND;
  // Zero-filled, 2 bytes longer and rounded up to whole DWORDs, so the text always ends in a NUL.
  const DWORD bufferBytes = (needed + 2 + 3) & ~DWORD{3};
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
    SetLastError(status);
    return FALSE;
  }
  keyPath = QueueKeyPath(guid);
  return TRUE;
}

}  // namespace ugate
