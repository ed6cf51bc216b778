// The A call forms of the registry: names, and the data of the string types, pass through the
// ANSI code page; everything else is the W form's.
#include <cstring>
#include <optional>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "registry_buffers.h"
#include "registry_keys.h"

namespace platform {
namespace {

// The wide form of an optional ANSI text; null stays null.
class WideText {
 public:
  // An empty text is kept apart from a null one: it becomes an empty wide string with a pointer of
  // its own.
  explicit WideText(LPCSTR text) {
    if (text) text_ = AnsiToWide(text);
  }
  // The pointer belongs to this object. A temporary WideText lives until the end of the full
  // expression, long enough for the W call it is passed to; a pointer used over several statements
  // needs a named object.
  LPCWSTR get() const { return text_ ? text_->c_str() : nullptr; }

 private:
  std::optional<std::u16string> text_;
};

// String data as stored (UTF-16 bytes; an odd last byte is no character) in the ANSI code page.
std::string NarrowData(std::string_view data) {
  // The division drops an odd last byte: 5 bytes give 2 units, and 4 bytes are copied. Copying
  // also avoids reading char16_t through a pointer that may not be aligned for it.
  std::u16string units(data.size() / sizeof(WCHAR), u'\0');
  std::memcpy(units.data(), data.data(), units.size() * sizeof(WCHAR));
  return WideToAnsi(units);
}

// For types that are not strings the data is moved out, so `value.data` must not be read
// afterwards; the type and the name stay usable.
std::string AnsiData(registry::Value& value) {
  return registry::IsStringType(value.type) ? NarrowData(value.data) : std::move(value.data);
}

}  // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR /*keyClass*/, DWORD options, REGSAM desired,
                     const void* securityAttributes, PHKEY result, LPDWORD disposition) {
  return RegCreateKeyExW(key, WideText(subKey).get(), reserved, nullptr, options, desired, securityAttributes, result,
                         disposition);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result) {
  return RegOpenKeyExW(key, WideText(subKey).get(), options, desired, result);
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  registry::Value value;
  const WideText name(valueName);
  // A null name is looked up as the empty name.
  if (LONG error = registry::QueryValue(key, name.get() ? name.get() : u"", value.type, value.data);
      error != ERROR_SUCCESS)
    return error;
  // Set before the copy, so the caller learns the type even when the answer is ERROR_MORE_DATA.
  if (type) *type = value.type;
  // The size reported is that of the converted data: "AB" with its NUL is 6 bytes in the store and
  // 3 here, which is why the W form's size would not do.
  return registry::CopyData(AnsiData(value), value.type, 1, data, dataSize);
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize) {
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  const WideText name(valueName);
  if (!registry::IsStringType(type)) return RegSetValueExW(key, name.get(), reserved, type, data, dataSize);
  const std::u16string wide = AnsiToWide(std::string_view(reinterpret_cast<const char*>(data), dataSize));
  // The W form counts bytes, not characters: three units are passed as 6.
  return RegSetValueExW(key, name.get(), reserved, type, reinterpret_cast<const BYTE*>(wide.data()),
                        static_cast<DWORD>(wide.size() * sizeof(WCHAR)));
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classLength, FILETIME* lastWriteTime) {
  if (!name || !nameLength || reserved) return ERROR_INVALID_PARAMETER;
  std::u16string found;
  std::int64_t lastWrite = 0;
  if (LONG error = registry::EnumKey(key, index, found, lastWrite); error != ERROR_SUCCESS) return error;
  // A class buffer of no characters cannot hold even the NUL. This is tested before the name is
  // copied, so the caller's buffers are still untouched.
  if (keyClass && classLength && *classLength == 0) return ERROR_MORE_DATA;
  if (LONG error = registry::CopyName<char>(WideToAnsi(found), name, nameLength); error != ERROR_SUCCESS) return error;
  if (keyClass && classLength) keyClass[0] = 0;
  if (classLength) *classLength = 0;
  if (lastWriteTime) *lastWriteTime = registry::ToFileTime(lastWrite);
  return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  if (!name || !nameLength || reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  registry::Value value;
  if (LONG error = registry::EnumValue(key, index, value); error != ERROR_SUCCESS) return error;
  if (type) *type = value.type;
  // Converted before the name is copied, because the failure path below reports its size too.
  const std::string ansi = AnsiData(value);
  if (LONG error = registry::CopyName<char>(WideToAnsi(value.name), name, nameLength); error != ERROR_SUCCESS) {
    // When the name does not fit, the caller still gets the data size it needs, but no data.
    if (dataSize) *dataSize = static_cast<DWORD>(ansi.size());
    return error;
  }
  return registry::CopyData(ansi, value.type, 1, data, dataSize);
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) { return RegDeleteValueW(key, WideText(valueName).get()); }

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) { return RegDeleteKeyW(key, WideText(subKey).get()); }

}  // namespace platform
