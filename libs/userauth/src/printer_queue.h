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
class PrinterHandle {
 public:
  PrinterHandle() = default;
  ~PrinterHandle() { Close(); }
  PrinterHandle(const PrinterHandle&) = delete;
  PrinterHandle& operator=(const PrinterHandle&) = delete;

  // OpenPrinterW for use (or with no defaults); FALSE with the spooler's last error.
  BOOL Open(LPCWSTR printerName, bool forUse = true);
  void Close();
  HANDLE Get() const { return printer_; }

 private:
  HANDLE printer_ = nullptr;
};

// An open registry key, closed when it goes.
class RegKey {
 public:
  RegKey() = default;
  ~RegKey() { Close(); }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  LONG OpenForRead(const std::u16string& path);
  LONG OpenForWrite(const std::u16string& path);  // read, set-value and create-subkey; never creates
  // Creates the parent key "Software\Pellan\Printers" (and closes it), then creates or opens `path`.
  LONG Create(const std::u16string& path);
  void Close();
  HKEY Get() const { return key_; }

  LONG SetText(LPCWSTR name, const WCHAR* text, DWORD bytes);
  LONG SetDword(LPCWSTR name, DWORD value);
  LONG GetDword(LPCWSTR name, DWORD& value);
  // Reads a REG_SZ value into `field` (at most `fieldChars` characters, the last one always NUL).
  LONG GetText(LPCWSTR name, WCHAR* field, std::size_t fieldChars);

 private:
  HKEY key_ = nullptr;
};

// Reads the queue's PrinterGUID text; the printer-data status (0 on success).
DWORD ReadPrinterGuid(HANDLE printer, std::u16string& guid);
// "Software\Pellan\Printers\<guid>".
std::u16string QueueKeyPath(std::u16string_view guid);

// The shared first steps of the stored-user operations: open the queue for use, read its
// PrinterGUID and form the key path. On failure traces `operation` with the failed step, sets the
// last error and returns FALSE.
BOOL OpenQueue(std::string_view operation, LPCWSTR printerName, PrinterHandle& printer, std::u16string& keyPath);

}  // namespace ugate
