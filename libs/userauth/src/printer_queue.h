#pragma once

// A print queue as the library meets it: an open printer handle, the queue's PrinterGUID and the
// registry key named by it, where the queue's device user is kept for the current Windows user.
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/types.h"

namespace ugate {

inline constexpr const WCHAR* kPrintersKeyPath = u"Software\\Pellan\\Printers";

// An open printer, closed when it goes.
class CPrinterHandle {
 public:
  CPrinterHandle() = default;
  ~CPrinterHandle() { Close(); }
  CPrinterHandle(const CPrinterHandle&) = delete;
  CPrinterHandle& operator=(const CPrinterHandle&) = delete;

  // OpenPrinterW for use (or with no defaults); FALSE with the spooler's last error.
  BOOL Open(LPCWSTR printerName, bool forUse = true);
  void Close();
  HANDLE Get() const { return m_hPrinter; }

 private:
  HANDLE m_hPrinter = nullptr;
};

// An open registry key, closed when it goes.
class CRegKey {
 public:
  CRegKey() = default;
  ~CRegKey() { Close(); }
  CRegKey(const CRegKey&) = delete;
  CRegKey& operator=(const CRegKey&) = delete;

  LONG OpenForRead(const std::u16string& path);
  LONG OpenForWrite(const std::u16string& path);  // read, set-value and create-subkey; never creates
  // Creates the parent key "Software\Pellan\Printers" (and closes it), then creates or opens `path`.
  LONG Create(const std::u16string& path);
  void Close();
  HKEY Get() const { return m_hKey; }

  LONG SetText(LPCWSTR name, const WCHAR* text, DWORD bytes);
  LONG SetDword(LPCWSTR name, DWORD value);
  LONG GetDword(LPCWSTR name, DWORD& value);
  // Reads a REG_SZ value into `field` (at most `fieldChars` characters, the last one always NUL).
  LONG GetText(LPCWSTR name, WCHAR* field, std::size_t fieldChars);

 private:
  HKEY m_hKey = nullptr;
};

// Reads the queue's PrinterGUID text; the printer-data status (0 on success).
DWORD ReadPrinterGuid(HANDLE printer, std::u16string& guid);
// "Software\Pellan\Printers\<guid>".
std::u16string QueueKeyPath(std::u16string_view guid);

// The shared first steps of the stored-user operations: open the queue for use, read its
// PrinterGUID and form the key path. On failure traces `operation` with the failed step, sets the
// last error and returns FALSE.
BOOL OpenQueue(std::string_view operation, LPCWSTR printerName, CPrinterHandle& printer, std::u16string& keyPath);

}  // namespace ugate
