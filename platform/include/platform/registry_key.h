#pragma once

// An open registry key that closes itself, with typed reads and writes of its values, for code
// that keeps its settings or records in the registry.
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace platform {

class PLATFORM_API RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() { Close(); }
  RegistryKey(RegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegistryKey& operator=(RegistryKey&& other) noexcept;

  // RegOpenKeyExW, and RegCreateKeyExW (which creates the key and the keys above it when missing),
  // of `path` below `parent`: the Windows status. A key open before is closed first.
  LONG Open(HKEY parent, const std::u16string& path, REGSAM access = KEY_READ);
  LONG Create(HKEY parent, const std::u16string& path, REGSAM access = KEY_READ | KEY_WRITE);
  void Close();
  HKEY Get() const { return key_; }

  // The status of the query, or ERROR_INVALID_DATA for a value of another type or size; `value`
  // changes only on success. A null name is the key's default value.
  // A REG_DWORD of 4 bytes.
  LONG ReadDword(LPCWSTR name, DWORD& value) const;
  // A REG_SZ or REG_EXPAND_SZ (not expanded), up to its first NUL.
  LONG ReadString(LPCWSTR name, std::u16string& text) const;

  LONG WriteDword(LPCWSTR name, DWORD value);
  // A REG_SZ, with its NUL.
  LONG WriteString(LPCWSTR name, std::u16string_view text);
  // Data of any type, written as they are.
  LONG WriteValue(LPCWSTR name, DWORD type, const void* data, DWORD bytes);
  LONG DeleteValue(LPCWSTR name);

 private:
  HKEY key_ = nullptr;
};

}  // namespace platform
