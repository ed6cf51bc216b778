#pragma once

// A print queue as the library meets it: an open printer handle, the queue's PrinterGUID and the
// registry key named by it, where the queue's device user is kept for the current Windows user.
#include <string>
#include <string_view>

#include "platform/registry_key.h"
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

// The queue's key `path` below HKEY_CURRENT_USER, opened to read, or to change values and add
// subkeys (never created).
LONG OpenQueueKey(platform::RegistryKey& key, const std::u16string& path, bool forWrite = false);
// Creates the parent key "Software\Pellan\Printers", then creates or opens `path` to change it.
LONG CreateQueueKey(platform::RegistryKey& key, const std::u16string& path);

// Reads the queue's PrinterGUID text; the printer-data status (0 on success).
DWORD ReadPrinterGuid(HANDLE printer, std::u16string& guid);
// "Software\Pellan\Printers\<guid>".
std::u16string QueueKeyPath(std::u16string_view guid);

// The shared first steps of the stored-user operations: open the queue for use, read its
// PrinterGUID and form the key path. On failure traces `operation` with the failed step, sets the
// last error and returns FALSE.
BOOL OpenQueue(std::string_view operation, LPCWSTR printerName, PrinterHandle& printer, std::u16string& keyPath);

}  // namespace ugate
