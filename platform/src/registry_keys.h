#pragma once

// The registry's operations on key handles, with names and data as C++ strings. The W and A call
// forms only move these between the caller's buffers and strings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "registry_db.h"

namespace platform::registry {

struct KeyInfo {
  DWORD subKeys = 0;
  DWORD maxSubKeyLength = 0;  // characters
  DWORD values = 0;
  DWORD maxValueNameLength = 0;  // characters
  DWORD maxValueLength = 0;      // bytes
  std::int64_t lastWrite = 0;
};

LONG OpenKey(HKEY key, std::u16string_view path, REGSAM desired, HKEY& result);
LONG CreateKey(HKEY key, std::u16string_view path, DWORD options, REGSAM desired, HKEY& result, DWORD& disposition);
LONG CloseKey(HKEY key);
// The type and data of the value `name`.
LONG QueryValue(HKEY key, std::u16string_view name, DWORD& type, std::string& data);
LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::string_view data);
LONG DeleteValue(HKEY key, std::u16string_view name);
LONG EnumKey(HKEY key, DWORD index, std::u16string& name, std::int64_t& lastWrite);
LONG EnumValue(HKEY key, DWORD index, Value& value);
LONG QueryInfo(HKEY key, KeyInfo& info);
LONG DeleteKey(HKEY key, std::u16string_view path);
// Without a path: empties `key`.
LONG DeleteTree(HKEY key, std::optional<std::u16string_view> path);

FILETIME ToFileTime(std::int64_t time);

// The string types, whose data the A forms convert.
inline bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace platform::registry
