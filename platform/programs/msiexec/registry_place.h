#pragma once

// Registry values as msiexec writes, undoes and removes them, named by a root (0 HKCR, 1 HKCU,
// 2 HKLM, 3 HKU), a key path and a value name; and their one-line form in a product's list.
#include <optional>
#include <string>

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

// The value now there; nullopt when there is none.
std::optional<RegistryData> ReadRegistryValue(const RegistryPlace& place);
// Writes the value, creating its key; `createdKey` tells whether the key was new. A Windows error.
LONG WriteRegistryValue(const RegistryPlace& place, const RegistryData& data, bool& createdKey);
// Creates the key alone.
LONG CreateRegistryKey(const RegistryPlace& place, bool& createdKey);
// Deletes the value (or, for a key-only place, the key when it has no subkeys).
void DeleteRegistryPlace(const RegistryPlace& place);

// "root<TAB>key<TAB>name" (no name for a key-only place); nullopt for a line of no place.
std::string RegistryLine(const RegistryPlace& place);
std::optional<RegistryPlace> ParseRegistryLine(const std::string& line);

}  // namespace msiexec
