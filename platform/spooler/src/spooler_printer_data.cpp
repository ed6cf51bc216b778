// Printer data values: typed values under the printer's keys, kept exactly as written.
#include <cstring>

#include "platform/error.h"
#include "platform/spooler.h"
#include "spooler_handles.h"
#include "spooler_printer_record.h"

namespace platform {
namespace {

using namespace spooler;

// The largest value a printer keeps; the whole store is bounded by the hive's cap.
constexpr DWORD kMaxValueBytes = 1u << 20;

// Accepts one or more key names joined by backslashes, each checked by itself. "A\B" is split into
// "A" and "B"; "A\" is refused because nothing follows the separator, and so is an empty path.
bool IsValidKeyPath(std::u16string_view path) {
  if (path.empty()) return false;
  while (!path.empty()) {
    // Without a further backslash, find returns npos, which min turns into the length of the rest:
    // this is the last name.
    const std::size_t end = std::min(path.find(u'\\'), path.size());
    if (!registry::IsValidKeyName(path.substr(0, end))) return false;
    if (end == path.size()) break;
    path.remove_prefix(end + 1);
    if (path.empty()) return false;
  }
  return true;
}

// Returns the error code itself, as do Set and Delete, and needs no particular access right on the
// handle. The printer is looked up by name inside the read step, so one that has since gone gives
// ERROR_INVALID_PRINTER_NAME.
DWORD Get(HANDLE printer, std::u16string_view keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
          LPDWORD needed) {
  auto handle = FindHandle(printer, HandleKind::Printer, 0);
  if (!handle) return GetLastError();
  if (!IsValidKeyPath(keyName) || !needed) return ERROR_INVALID_PARAMETER;
  const std::u16string name = NameOf(*handle);
  const std::u16string value = Text(valueName);
  return ReadStore([&](const Key& print) -> DWORD {
    const Key* key = FindPrinter(print, name);
    if (!key) return ERROR_INVALID_PRINTER_NAME;
    const Key* dataKey = ChildPath(*key, keyName);
    const registry::Value* found = dataKey ? dataKey->FindValue(value) : nullptr;
    if (!found) return ERROR_FILE_NOT_FOUND;
    *needed = static_cast<DWORD>(found->data.size());
    if (type) *type = found->type;
    // Size and type are already set here, so a caller can ask for them with a null buffer. For a
    // 10-byte value and room for 4, `needed` is 10, nothing is copied and the result is
    // ERROR_MORE_DATA. An empty value succeeds even without a buffer.
    if (!data || size < found->data.size()) return found->data.empty() ? ERROR_SUCCESS : ERROR_MORE_DATA;
    if (!found->data.empty()) std::memcpy(data, found->data.data(), found->data.size());
    return ERROR_SUCCESS;
  });
}

// Needs administer access. The size limit is inclusive: 1048576 bytes are accepted, one more is
// refused before the store is opened.
DWORD Set(HANDLE printer, std::u16string_view keyName, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size) {
  auto handle = FindHandle(printer, HandleKind::Printer, PRINTER_ACCESS_ADMINISTER);
  if (!handle) return GetLastError();
  const std::u16string value = Text(valueName);
  if (!IsValidKeyPath(keyName) || (size > 0 && !data) || size > kMaxValueBytes ||
      value.size() > registry::kMaxValueNameLength)
    return ERROR_INVALID_PARAMETER;
  const std::u16string name = NameOf(*handle);
  return WriteStore([&](Hive& hive, Key& print) -> DWORD {
    Key* key = FindPrinter(print, name);
    if (!key) return ERROR_INVALID_PRINTER_NAME;
    // Keys missing along the path are created, so a value can be set under a new key without a
    // separate call.
    Key* dataKey = EnsurePath(hive, *key, keyName);
    if (!dataKey) return ERROR_INVALID_PARAMETER;
    // The bytes are stored with the caller's type and are not checked against it; the explicit
    // length keeps zero bytes inside the data.
    SetValue(*dataKey, value, type, std::string(reinterpret_cast<const char*>(data), size));
    return ERROR_SUCCESS;
  });
}

DWORD Delete(HANDLE printer, std::u16string_view keyName, LPCWSTR valueName) {
  auto handle = FindHandle(printer, HandleKind::Printer, PRINTER_ACCESS_ADMINISTER);
  if (!handle) return GetLastError();
  if (!IsValidKeyPath(keyName)) return ERROR_INVALID_PARAMETER;
  const std::u16string name = NameOf(*handle);
  const std::u16string value = Text(valueName);
  return WriteStore([&](Hive&, Key& print) -> DWORD {
    Key* key = FindPrinter(print, name);
    if (!key) return ERROR_INVALID_PRINTER_NAME;
    // Uses ChildPath, not EnsurePath, so that a failed delete leaves no new keys behind. A missing
    // key and a missing value give the same error.
    Key* dataKey = ChildPath(*key, keyName);
    return dataKey && RemoveValue(*dataKey, value) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

}  // namespace

// The form without a key name works on the fixed kPrinterDataKey, so it reaches the same values as
// the Ex form given that key.
DWORD GetPrinterDataW(HANDLE printer, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  return Get(printer, kPrinterDataKey, valueName, type, data, size, needed);
}

DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                        LPDWORD needed) {
  return Get(printer, Text(keyName), valueName, type, data, size, needed);
}

DWORD SetPrinterDataW(HANDLE printer, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size) {
  return Set(printer, kPrinterDataKey, valueName, type, data, size);
}

DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size) {
  return Set(printer, Text(keyName), valueName, type, data, size);
}

DWORD DeletePrinterDataW(HANDLE printer, LPCWSTR valueName) { return Delete(printer, kPrinterDataKey, valueName); }

DWORD DeletePrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName) {
  return Delete(printer, Text(keyName), valueName);
}

}  // namespace platform
