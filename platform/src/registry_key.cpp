/*
 * Wraps one registry handle in an object that closes it before taking another, and adds typed
 * reads and writes of values. The calls return the registry's status codes, and the read methods
 * set their output only on success, so a caller may preset a default.
 */
#include "platform/registry_key.h"

#include <utility>

namespace platform {

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  if (this != &other) {
    Close();
    key_ = std::exchange(other.key_, nullptr);
  }
  return *this;
}

LONG RegistryKey::Open(HKEY parent, const std::u16string& path, REGSAM access) {
  // The old handle is closed first, so the parent must not be the handle held here.
  Close();
  return RegOpenKeyExW(parent, path.c_str(), 0, access, &key_);
}

LONG RegistryKey::Create(HKEY parent, const std::u16string& path, REGSAM access) {
  Close();
  return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key_, nullptr);
}

void RegistryKey::Close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

LONG RegistryKey::ReadDword(LPCWSTR name, DWORD& value) const {
  DWORD type = 0, read = 0, size = sizeof read;
  const LONG status = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size);
  if (status == ERROR_MORE_DATA) return ERROR_INVALID_DATA;  // larger than a DWORD
  if (status != ERROR_SUCCESS) return status;
  // Four bytes of another type are refused too, and so is a REG_DWORD with fewer than four.
  if (type != REG_DWORD || size != sizeof read) return ERROR_INVALID_DATA;
  value = read;
  return ERROR_SUCCESS;
}

LONG RegistryKey::ReadString(LPCWSTR name, std::u16string& text) const {
  DWORD type = 0, size = 0;
  LONG status = RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size);
  if (status != ERROR_SUCCESS) return status;
  // A unit more than the data, zero: a value without its NUL (or of an odd size) still ends in one.
  std::u16string data(size / sizeof(char16_t) + 1, u'\0');
  // Five bytes of data, for example, get 5 / 2 + 1 = 3 units, of which size still offers only the
  // first five bytes.
  status = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size);
  if (status != ERROR_SUCCESS) return status;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  // Copies up to the first NUL, so text behind an embedded one is dropped.
  text.assign(data.c_str());
  return ERROR_SUCCESS;
}

LONG RegistryKey::WriteDword(LPCWSTR name, DWORD value) { return WriteValue(name, REG_DWORD, &value, sizeof value); }

LONG RegistryKey::WriteString(LPCWSTR name, std::u16string_view text) {
  // A view need not end in a NUL, so a copy supplies it. "ab" is then stored as 3 units, 6 bytes.
  const std::u16string terminated(text);
  return WriteValue(name, REG_SZ, terminated.c_str(), static_cast<DWORD>((terminated.size() + 1) * sizeof(char16_t)));
}

LONG RegistryKey::WriteValue(LPCWSTR name, DWORD type, const void* data, DWORD bytes) {
  return RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), bytes);
}

LONG RegistryKey::DeleteValue(LPCWSTR name) { return RegDeleteValueW(key_, name); }

}  // namespace platform
