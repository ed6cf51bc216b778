/*
 * Reads, writes, deletes and restores registry values addressed by a RegistryPlace, opening the
 * key anew for each operation. MissingKeys and ReadKeyValues capture the state before a change, so
 * they report an unreadable registry apart from a missing key. DeleteRegistryPlace and
 * RestoreKeyValues take changes back and report no failure. RegistryLine and ParseRegistryLine
 * carry places to and from text.
 */
#include "registry_place.h"

#include "platform/registry_key.h"
#include "platform/text.h"

namespace msiexec {
namespace {

// Whether the key exists; nullopt when the registry cannot tell.
std::optional<bool> KeyExists(int root, const std::u16string& key) {
  platform::RegistryKey open;
  const LONG status = open.Open(RootKey(root), key);
  // Only "not found" counts as absent; another error, such as denied access, must not pass for a
  // key that could be created.
  if (status == ERROR_SUCCESS || status == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return status == ERROR_SUCCESS;
  return std::nullopt;
}

// The name of the value at `index` of an open key; nullopt past the last.
std::optional<std::u16string> ValueName(HKEY key, DWORD index) {
  std::u16string name(16384, u'\0');  // the longest value name with its NUL
  DWORD length = static_cast<DWORD>(name.size());
  if (RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  name.resize(length);
  return name;
}

}  // namespace

HKEY RootKey(int root) {
  switch (root) {
    case 0:
      return HKEY_CLASSES_ROOT;
    case 1:
      return HKEY_CURRENT_USER;
    case 3:
      return HKEY_USERS;
    // Root 2 lands here, and so does every number outside 0 to 3.
    default:
      return HKEY_LOCAL_MACHINE;
  }
}

std::string HexOfBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed. Byte
    // 0xE9 gives 'e' (14), then '9'.
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

std::optional<std::string> BytesOfHex(std::u16string_view hex) {
  // Empty text passes and gives empty bytes, which is not the same as nullopt.
  if (hex.size() % 2) return std::nullopt;
  const auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "4f" gives 4 * 16 + 15 = 79.
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::optional<RegistryData> ReadRegistryValue(const RegistryPlace& place, LONG* status) {
  LONG ignored = 0;
  // Lets each step below store its error in one place, whether or not the caller asked for it.
  LONG& result = status ? *status : ignored;
  platform::RegistryKey key;
  if ((result = key.Open(RootKey(place.root), place.key)) != ERROR_SUCCESS) return std::nullopt;
  RegistryData data;
  DWORD size = 0;
  // The first query gets only the size, the second the data. If the value grows in between, the
  // second fails and the read gives nullopt; if it shrinks, the last resize drops the surplus.
  if ((result = RegQueryValueExW(key.Get(), place.name.c_str(), nullptr, &data.type, nullptr, &size)) != ERROR_SUCCESS)
    return std::nullopt;
  data.bytes.resize(size);
  if ((result = RegQueryValueExW(key.Get(), place.name.c_str(), nullptr, &data.type,
                                 reinterpret_cast<BYTE*>(data.bytes.data()), &size)) != ERROR_SUCCESS)
    return std::nullopt;
  data.bytes.resize(size);
  return data;
}

LONG WriteRegistryValue(const RegistryPlace& place, const RegistryData& data) {
  platform::RegistryKey key;
  if (const LONG status = key.Create(RootKey(place.root), place.key)) return status;
  return key.WriteValue(place.name.c_str(), data.type, data.bytes.data(), static_cast<DWORD>(data.bytes.size()));
}

LONG CreateRegistryKey(const RegistryPlace& place) {
  platform::RegistryKey key;
  return key.Create(RootKey(place.root), place.key);
}

void DeleteRegistryPlace(const RegistryPlace& place) {
  if (place.keyOnly) {
    // Values still in the key go with it. A key with subkeys stays, so nested keys have to be
    // deleted innermost first.
    RegDeleteKeyW(RootKey(place.root), place.key.c_str());
    return;
  }
  platform::RegistryKey key;
  if (key.Open(RootKey(place.root), place.key, KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
    key.DeleteValue(place.name.c_str());
}

// With only Software present, Software\A\B is tried at lengths 12, 10 and 8. The first two are
// missing, the third ends the search, and inserting at the front gives Software\A, then
// Software\A\B.
std::optional<std::vector<RegistryPlace>> MissingKeys(const RegistryPlace& place) {
  std::vector<RegistryPlace> missing;
  // From the key itself upward, until a key that exists.
  for (std::size_t end = place.key.size(); end != 0 && end != std::u16string::npos;
       end = place.key.find_last_of(u'\\', end - 1)) {
    const std::u16string key = place.key.substr(0, end);
    // A trailing or doubled backslash leaves a prefix that names no further key.
    if (key.empty() || key.back() == u'\\') continue;
    const std::optional<bool> exists = KeyExists(place.root, key);
    if (!exists) return std::nullopt;
    // Keys above an existing key exist too, so the search can stop.
    if (*exists) break;
    missing.insert(missing.begin(), RegistryPlace{place.root, key, {}, true});
  }
  return missing;
}

bool ReadKeyValues(const RegistryPlace& key, std::optional<KeyValues>& found) {
  found.reset();
  platform::RegistryKey open;
  // A missing key is a successful answer with `found` empty; other errors return false.
  if (const LONG status = open.Open(RootKey(key.root), key.key))
    return status == static_cast<LONG>(ERROR_FILE_NOT_FOUND);
  // An existing key without values ends as an empty list, not nullopt. RestoreKeyValues relies on
  // this: it empties the key for the first and deletes the whole tree for the second.
  KeyValues values;
  for (DWORD index = 0;; ++index) {
    std::optional<std::u16string> name = ValueName(open.Get(), index);
    if (!name) break;
    RegistryPlace place = key;
    place.name = *name;
    place.keyOnly = false;
    std::optional<RegistryData> data = ReadRegistryValue(place);
    // One unreadable value fails the whole read, since restoring from a partial list would delete
    // that value for good.
    if (!data) return false;
    values.emplace_back(std::move(*name), std::move(*data));
  }
  found = std::move(values);
  return true;
}

void RestoreKeyValues(const RegistryPlace& key, const std::optional<KeyValues>& values) {
  if (!values) {
    RegDeleteTreeW(RootKey(key.root), key.key.c_str());
    return;
  }
  platform::RegistryKey open;
  // Create also opens an existing key, so this works whether or not the key was deleted in the
  // meantime.
  if (open.Create(RootKey(key.root), key.key) != ERROR_SUCCESS) return;
  // The names first: deleting while enumerating would skip values.
  std::vector<std::u16string> names;
  for (DWORD index = 0; std::optional<std::u16string> name = ValueName(open.Get(), index); ++index)
    names.push_back(std::move(*name));
  for (const std::u16string& name : names) open.DeleteValue(name.c_str());
  for (const auto& [name, data] : *values)
    open.WriteValue(name.c_str(), data.type, data.bytes.data(), static_cast<DWORD>(data.bytes.size()));
}

std::string RegistryLine(const RegistryPlace& place) {
  std::string line = std::to_string(place.root) + '\t' + platform::WideToUtf8(place.key);
  // The second tab tells the forms apart: a key's default value, with its empty name, still ends
  // in a tab, while a key-only line has just one.
  if (!place.keyOnly) line += '\t' + platform::WideToUtf8(place.name);
  return line;
}

std::optional<RegistryPlace> ParseRegistryLine(const std::string& line) {
  const std::size_t first = line.find('\t');
  // The root must be a single digit, so the first tab has to be at index 1.
  if (first != 1 || line[0] < '0' || line[0] > '3') return std::nullopt;
  RegistryPlace place;
  place.root = line[0] - '0';
  const std::size_t second = line.find('\t', first + 1);
  // For root 2, key "Soft" and name "v" the tabs are at 1 and 6, so the key is 6 - 1 - 1 = 4 bytes
  // from index 2. Without a second tab the key takes the rest.
  place.key = platform::Utf8ToWide(line.substr(first + 1, second == std::string::npos ? second : second - first - 1));
  place.keyOnly = second == std::string::npos;
  if (!place.keyOnly) place.name = platform::Utf8ToWide(line.substr(second + 1));
  return place;
}

}  // namespace msiexec
