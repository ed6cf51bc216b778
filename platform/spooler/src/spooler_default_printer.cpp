/*
 * Keeps the default printer as a name in the user's registry and checks it against the spooler's
 * store on each query. Getting and setting both pass through the same store lookup, so a name
 * whose queue no longer exists is treated as no default, and what is returned or saved is the
 * store's spelling of the name. Deleting a queue clears the value only if it names that queue.
 */
#include "spooler_default_printer.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler_printer_record.h"

namespace platform::spooler {
namespace {

constexpr char16_t kWindowsKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr char16_t kDeviceValue[] = u"Device";

// The printer the user's "Device" names, as written; empty when none.
std::u16string StoredDefault() {
  RegistryKey key;
  std::u16string device;
  if (key.Open(HKEY_CURRENT_USER, kWindowsKey) != ERROR_SUCCESS || key.ReadString(kDeviceValue, device)) return {};
  // "Office,winspool,Ne00:" yields "Office"; without a comma, find gives npos and the whole value
  // is taken as the name.
  return device.substr(0, device.find(u','));
}

// The printer of that name as stored, when it exists.
std::u16string ExistingPrinter(std::u16string_view name) {
  std::u16string stored;
  ReadStore([&](const Key& print) -> DWORD {
    // The name is validated before the lookup, and a rejected or unknown one leaves the result
    // empty, which callers read as "no such printer".
    if (const Key* printer = IsValidPrinterName(name) ? FindPrinter(print, name) : nullptr) stored = printer->name;
    return ERROR_SUCCESS;
  });
  return stored;
}

std::u16string FirstPrinter() {
  std::u16string first;
  ReadStore([&](const Key& print) -> DWORD {
    const auto printers = Printers(print);
    if (!printers.empty()) first = printers.front()->name;
    return ERROR_SUCCESS;
  });
  return first;
}

}  // namespace

void ForgetDefaultPrinter(const std::u16string& printer) {
  if (!SameName(StoredDefault(), printer)) return;
  RegistryKey key;
  if (key.Open(HKEY_CURRENT_USER, kWindowsKey, KEY_READ | KEY_WRITE) == ERROR_SUCCESS) key.DeleteValue(kDeviceValue);
}

}  // namespace platform::spooler

namespace platform {

using namespace spooler;

BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A default whose queue is gone (deleted by another user or process) is none.
  const std::u16string printer = ExistingPrinter(StoredDefault());
  if (printer.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Counted in characters with the terminating NUL, so "Office" needs 7. The caller gets this
  // count on success as well as when the buffer is missing or too small.
  const DWORD needed = static_cast<DWORD>(printer.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(printer.begin(), printer.end(), buffer);
  buffer[printer.size()] = u'\0';
  *size = needed;
  return TRUE;
}

BOOL SetDefaultPrinterW(LPCWSTR printerName) {
  std::u16string_view name = printerName ? printerName : u"";
  std::u16string printer;
  if (name.empty()) {
    // No name keeps a default there is, else makes the first printer the default.
    if (!ExistingPrinter(StoredDefault()).empty()) return TRUE;
    printer = FirstPrinter();
  } else {
    if (name.starts_with(u"\\\\")) {
      // The search starts after the two leading backslashes: in "\\host\Office" it finds index 6,
      // the server part is "\\host", and dropping 7 characters leaves "Office". Only this
      // machine's own name is accepted as the server.
      const std::size_t end = name.find(u'\\', 2);
      if (end == std::u16string_view::npos || !IsLocalServer(std::u16string(name.substr(0, end)).c_str())) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
      }
      name.remove_prefix(end + 1);
    }
    printer = ExistingPrinter(name);
  }
  // Reached with an empty name either when the requested printer is unknown or when no name was
  // given and the store has no printers.
  if (printer.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  RegistryKey key;
  LONG result = key.Create(HKEY_CURRENT_USER, kWindowsKey);
  if (result == ERROR_SUCCESS) result = key.WriteString(kDeviceValue, printer + u",winspool,Ne00:");
  if (result != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(result));
    return FALSE;
  }
  return TRUE;
}

}  // namespace platform
