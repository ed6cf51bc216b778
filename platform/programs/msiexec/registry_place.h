#pragma once

// Registry values as msiexec writes, undoes and removes them, named by a root (0 HKCR, 1 HKCU,
// 2 HKLM, 3 HKU), a key path and a value name; and their one-line form in a product's list.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace msiexec {

struct RegistryPlace {
  int root = 2;
  std::u16string key;
  std::u16string name;
  bool keyOnly = false;  // the key itself (created by the installation), no value
};

struct RegistryData {
  DWORD type = REG_SZ;
  std::string bytes;
};

HKEY RootKey(int root);

// Bytes as hexadecimal digits (two a byte, lower case) and back; nullopt for text of an odd length
// or with another character than a digit (of either case).
std::string HexOfBytes(std::string_view bytes);
std::optional<std::string> BytesOfHex(std::u16string_view hex);

// The value now there; nullopt when there is none, or it cannot be read (`status` tells which:
// ERROR_FILE_NOT_FOUND for none).
std::optional<RegistryData> ReadRegistryValue(const RegistryPlace& place, LONG* status = nullptr);
// Writes the value, creating its key and the keys above it. A Windows error.
LONG WriteRegistryValue(const RegistryPlace& place, const RegistryData& data);
// Creates the key alone (and the keys above it).
LONG CreateRegistryKey(const RegistryPlace& place);
// Deletes the value (or, for a key-only place, the key when it has no subkeys).
void DeleteRegistryPlace(const RegistryPlace& place);

// The keys a write at `place` would create: its key and the keys above it that do not exist, the
// outermost first, each as a key-only place. nullopt when the registry cannot tell (a hive that
// cannot be read).
std::optional<std::vector<RegistryPlace>> MissingKeys(const RegistryPlace& place);

// The values of a key by name (nullopt in `values` when the key does not exist); false when the
// key cannot be read.
using KeyValues = std::vector<std::pair<std::u16string, RegistryData>>;
bool ReadKeyValues(const RegistryPlace& key, std::optional<KeyValues>& values);
// Puts a key's values back as `values` held them: the key without other values, or gone (with what
// is below it) when it did not exist.
void RestoreKeyValues(const RegistryPlace& key, const std::optional<KeyValues>& values);

// "root<TAB>key<TAB>name" (no name for a key-only place); nullopt for a line of no place.
std::string RegistryLine(const RegistryPlace& place);
std::optional<RegistryPlace> ParseRegistryLine(const std::string& line);

}  // namespace msiexec
