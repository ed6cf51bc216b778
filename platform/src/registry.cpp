// The W call forms of the registry.
#include "platform/registry.h"

#include "platform/error.h"
#include "registry_buffers.h"
#include "registry_keys.h"

namespace platform {
namespace {

// A null name becomes an empty one, so both reach the registry functions alike.
std::u16string_view View(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

std::string_view Bytes(const BYTE* data, DWORD size) {
  return data ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
}

}  // namespace

// The class and the security attributes are ignored. `disposition` is written only on success.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*keyClass*/, DWORD options, REGSAM desired,
                     const void* /*securityAttributes*/, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  DWORD how = 0;
  const LONG error = registry::CreateKey(key, View(subKey), options, desired, *result, how);
  if (error == ERROR_SUCCESS && disposition) *disposition = how;
  return error;
}

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM desired, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  return registry::OpenKey(key, View(subKey), desired, *result);
}

LONG RegCloseKey(HKEY key) { return registry::CloseKey(key); }

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  // Data without a size is refused, because the room in the buffer would be unknown.
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  registry::Value value;
  if (LONG error = registry::QueryValue(key, View(valueName), value.type, value.data); error != ERROR_SUCCESS)
    return error;
  // Set before the copy, so the caller learns the type even when CopyData returns an error.
  if (type) *type = value.type;
  return registry::CopyData(value.data, value.type, sizeof(WCHAR), data, dataSize);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD dataSize) {
  // Null data with size 0 is accepted and stores an empty value. The size counts bytes, not
  // characters.
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  return registry::SetValue(key, View(valueName), type, Bytes(data, dataSize));
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classLength, FILETIME* lastWriteTime) {
  if (!name || !nameLength || reserved) return ERROR_INVALID_PARAMETER;
  std::u16string found;
  std::int64_t lastWrite = 0;
  // An error here, such as for an index with no key, returns before any of the caller's outputs is
  // written.
  if (LONG error = registry::EnumKey(key, index, found, lastWrite); error != ERROR_SUCCESS) return error;
  // Keys have no class: an empty one needs room for its NUL.
  if (keyClass && classLength && *classLength == 0) return ERROR_MORE_DATA;
  // If the name cannot be copied, the class and the time are left untouched.
  if (LONG error = registry::CopyName<WCHAR>(found, name, nameLength); error != ERROR_SUCCESS) return error;
  if (keyClass && classLength) keyClass[0] = 0;
  // The length leaves out the NUL, so an empty class has length 0.
  if (classLength) *classLength = 0;
  if (lastWriteTime) *lastWriteTime = registry::ToFileTime(lastWrite);
  return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  if (!name || !nameLength || reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  registry::Value value;
  if (LONG error = registry::EnumValue(key, index, value); error != ERROR_SUCCESS) return error;
  if (type) *type = value.type;
  if (LONG error = registry::CopyName<WCHAR>(value.name, name, nameLength); error != ERROR_SUCCESS) {
    // The data is not copied when the name fails, but its size in bytes is still reported, so the
    // caller can size both buffers before trying again.
    if (dataSize) *dataSize = static_cast<DWORD>(value.data.size());
    return error;
  }
  return registry::CopyData(value.data, value.type, sizeof(WCHAR), data, dataSize);
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime) {
  // A class buffer needs its length, which the check after QueryInfo dereferences without another
  // test.
  if (reserved || (keyClass && !classLength)) return ERROR_INVALID_PARAMETER;
  registry::KeyInfo info;
  if (LONG error = registry::QueryInfo(key, info); error != ERROR_SUCCESS) return error;
  // Tested ahead of the outputs, so ERROR_MORE_DATA leaves them all unwritten.
  if (keyClass && *classLength == 0) return ERROR_MORE_DATA;
  if (keyClass) keyClass[0] = 0;
  if (classLength) *classLength = 0;
  // Each output is optional, and a null pointer skips it. The counts and lengths go out just as
  // QueryInfo filled them in.
  if (subKeys) *subKeys = info.subKeys;
  if (maxSubKeyLength) *maxSubKeyLength = info.maxSubKeyLength;
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = info.values;
  if (maxValueNameLength) *maxValueNameLength = info.maxValueNameLength;
  if (maxValueLength) *maxValueLength = info.maxValueLength;
  if (securityDescriptorSize) *securityDescriptorSize = 0;
  if (lastWriteTime) *lastWriteTime = registry::ToFileTime(info.lastWrite);
  return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName) { return registry::DeleteValue(key, View(valueName)); }

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  // A null name is refused here, unlike in RegDeleteTreeW; an empty string is passed on.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return registry::DeleteKey(key, subKey);
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
  // Null becomes nullopt rather than an empty view, so DeleteTree can tell "no subkey given" from
  // an empty name. View would merge the two.
  return registry::DeleteTree(key, subKey ? std::optional<std::u16string_view>(subKey) : std::nullopt);
}

}  // namespace platform
